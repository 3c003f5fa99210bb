#pragma once

#include "platform/files.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ostrel::bench {

using Steady = std::chrono::steady_clock;

// Raises std::system_error for the errno value `error`, naming what failed.
[[noreturn]] void ThrowSystemError(int error, const std::string& what);

// The master side of a new pseudo-terminal, non-blocking; the slave stands in for a port.
class PtyMaster {
public:
    PtyMaster();

    int Descriptor() const { return FMaster.Descriptor(); }
    const QString& SlavePath() const { return FSlavePath; }

private:
    FileHandle FMaster;
    QString FSlavePath;
};

// Opens the slave side of a pseudo-terminal and makes it raw, as a serial line for `cat`.
FileHandle OpenRawSlave(const QString& path);

// Writes every byte to a non-blocking descriptor, waiting while its queue is full.
// 0, ECANCELED when stopped first, or the errno of the failure.
int WriteAll(int descriptor, const char* data, std::size_t size, const std::stop_token& stop);

std::chrono::nanoseconds ThreadCpuTime();
// User plus system time of this process, all threads.
std::chrono::nanoseconds ProcessCpuTime();
// User plus system time of the children reaped so far.
std::chrono::nanoseconds ChildrenCpuTime();

// The "<key>:   <n> kB" line of `status`, the text of the /proc status file `source`, in bytes.
std::int64_t StatusBytes(const QByteArray& status, const QByteArray& key,
                         const std::string& source);

// Of this process, from /proc/self/status: resident now (VmRSS) and at most so far (VmHWM).
std::int64_t ResidentBytes();
std::int64_t PeakResidentBytes();

// -1 while the file does not exist.
std::int64_t FileSize(const QString& path);
QByteArray ReadWholeFile(const QString& path);

// A program started without a shell, its standard output sent to a file; killed and reaped
// when it goes out of scope.
class ChildProcess {
public:
    ChildProcess(const std::vector<QByteArray>& arguments, const QString& outputFile);
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // True once it has ended by itself.
    bool Exited();
    // Kills it if it still runs and reaps it.
    void Stop();

private:
    void Reap(int options);

    pid_t FPid = -1;
};

} // namespace ostrel::bench

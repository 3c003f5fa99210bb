/*
 * Gives the benchmarks their system plumbing: a pseudo-terminal pair, a writer that can be
 * stopped, CPU time and memory figures, file access and a child process. A benchmark can write to
 * the master with WriteAll while a child or this process reads the slave made raw by OpenRawSlave.
 * Failures of system calls mostly become exceptions through ThrowSystemError; WriteAll returns its
 * error instead. Descriptors opened here are closed on exec, so spawned children do not inherit
 * them.
 */
#include "bench_io.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace ostrel::bench {

namespace {

constexpr int WritePollMs = 100; // how soon a stopped writer notices

QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

std::chrono::nanoseconds Nanoseconds(const timeval& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

std::chrono::nanoseconds UsageCpuTime(int who, const char* what) {
    rusage usage{};
    if (::getrusage(who, &usage) != 0)
        ThrowSystemError(errno, what);
    return Nanoseconds(usage.ru_utime) + Nanoseconds(usage.ru_stime);
}

// The actions posix_spawn takes in the child, released however the spawn ends.
class SpawnActions {
public:
    SpawnActions() {
        // The posix_spawn family returns its error and need not set errno. A throw here skips the
        // destructor, so only initialised actions are destroyed.
        if (const int error = ::posix_spawn_file_actions_init(&FActions); error != 0)
            ThrowSystemError(error, "posix_spawn_file_actions_init");
    }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&FActions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    posix_spawn_file_actions_t* Get() { return &FActions; }

private:
    posix_spawn_file_actions_t FActions{};
};

QByteArray OwnStatus() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read /proc/self/status: " +
                                 status.errorString().toStdString());
    return status.readAll();
}

} // namespace

void ThrowSystemError(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

PtyMaster::PtyMaster() {
    // O_NOCTTY keeps the terminal from becoming this process's controlling one, and O_NONBLOCK
    // makes a full queue show as EAGAIN, which WriteAll waits out.
    FMaster = FileHandle(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!FMaster.IsOpen())
        ThrowSystemError(errno, "posix_openpt");
    // The slave cannot be opened until access is granted and the pair is unlocked, so both steps
    // come before the path is handed out.
    if (::grantpt(FMaster.Descriptor()) != 0)
        ThrowSystemError(errno, "grantpt");
    if (::unlockpt(FMaster.Descriptor()) != 0)
        ThrowSystemError(errno, "unlockpt");
    std::array<char, 128> name{};
    if (const int error = ::ptsname_r(FMaster.Descriptor(), name.data(), name.size()); error != 0)
        ThrowSystemError(error, "ptsname_r");
    FSlavePath = QFile::decodeName(name.data());
}

FileHandle OpenRawSlave(const QString& path) {
    const QByteArray native = NativePath(path);
    FileHandle slave(::open(native.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave.IsOpen())
        ThrowSystemError(errno, "open " + native.toStdString());
    termios settings{};
    // The current settings are read first because cfmakeraw changes only some of them. Without raw
    // mode the terminal would echo bytes, translate line ends and act on control characters in the
    // data.
    if (::tcgetattr(slave.Descriptor(), &settings) != 0)
        ThrowSystemError(errno, "tcgetattr");
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave.Descriptor(), TCSANOW, &settings) != 0)
        ThrowSystemError(errno, "tcsetattr");
    return slave;
}

int WriteAll(int descriptor, const char* data, std::size_t size, const std::stop_token& stop) {
    std::size_t done = 0;
    while (done < size) {
        // Checked before each write, so a stop is noticed even while the queue keeps accepting
        // data; bytes already written stay written.
        if (stop.stop_requested())
            return ECANCELED;
        const ssize_t written = ::write(descriptor, data + done, size - done);
        if (written > 0) {
            // A write may take only part: if 6 of 10 bytes go, the next call starts at data + 6
            // with 4 left.
            done += std::size_t(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return errno;
        // Reached when the queue is full. The wait is cut into short slices so that the stop
        // request is looked at again; the poll's outcome is not examined, as the next write shows
        // whether there is room or an error.
        pollfd waiting{descriptor, POLLOUT, 0};
        if (::poll(&waiting, 1, WritePollMs) < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}

std::chrono::nanoseconds ThreadCpuTime() {
    timespec time{};
    // This clock counts the calling thread alone, so the thread being measured must make the call
    // itself.
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time) != 0)
        ThrowSystemError(errno, "clock_gettime");
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

std::chrono::nanoseconds ProcessCpuTime() {
    return UsageCpuTime(RUSAGE_SELF, "getrusage RUSAGE_SELF");
}

std::chrono::nanoseconds ChildrenCpuTime() {
    // The kernel adds a child's time only once it has been waited for, so a ChildProcess counts
    // after Exited or Stop has reaped it.
    return UsageCpuTime(RUSAGE_CHILDREN, "getrusage RUSAGE_CHILDREN");
}

std::int64_t StatusBytes(const QByteArray& status, const QByteArray& key,
                         const std::string& source) {
    for (const QByteArray& line : status.split('\n')) {
        // Simplifying turns tabs and runs of spaces into single spaces: "VmRSS:\t  2048 kB"
        // becomes three fields and gives 2097152 bytes.
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        // The whole first field is compared, colon included, so a longer key with the same
        // beginning does not match.
        if (fields.size() == 3 && fields[0] == key + ':' && fields[2] == "kB") {
            if (const qlonglong kib = fields[1].toLongLong(&ok); ok)
                return kib * 1024;
        }
    }
    throw std::runtime_error("no " + key.toStdString() + " in " + source);
}

std::int64_t ResidentBytes() {
    return StatusBytes(OwnStatus(), QByteArrayLiteral("VmRSS"), "/proc/self/status");
}

std::int64_t PeakResidentBytes() {
    return StatusBytes(OwnStatus(), QByteArrayLiteral("VmHWM"), "/proc/self/status");
}

std::int64_t FileSize(const QString& path) {
    struct stat info {};
    if (::stat(NativePath(path).constData(), &info) == 0)
        return info.st_size;
    // Only a missing file is an ordinary answer; other failures throw, so that they are not taken
    // for a file yet to appear.
    if (errno == ENOENT)
        return -1;
    ThrowSystemError(errno, "stat " + NativePath(path).toStdString());
}

QByteArray ReadWholeFile(const QString& path) {
    const QByteArray native = NativePath(path);
    const FileHandle file(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        ThrowSystemError(errno, "open " + native.toStdString());
    QByteArray contents;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(file.Descriptor(), buffer.data(), buffer.size());
        // Zero bytes mark the end of the file; a short read is just appended and the loop goes on.
        if (got == 0)
            return contents;
        if (got > 0)
            contents.append(buffer.data(), qsizetype(got));
        else if (errno != EINTR)
            ThrowSystemError(errno, "read " + native.toStdString());
    }
}

// The list must not be empty: its first entry is the program, looked up in PATH. Standard input
// and standard error are inherited.
ChildProcess::ChildProcess(const std::vector<QByteArray>& arguments, const QString& outputFile) {
    SpawnActions actions;
    const QByteArray output = NativePath(outputFile);
    if (const int error = ::posix_spawn_file_actions_addopen(
            actions.Get(), STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        error != 0)
        ThrowSystemError(error, "posix_spawn_file_actions_addopen");
    // posix_spawn wants writable strings; these copies live until it returns.
    std::vector<QByteArray> copies = arguments;
    std::vector<char*> argv;
    for (QByteArray& argument : copies)
        argv.push_back(argument.data());
    // The argument array must end with a null pointer. It is filled after the copies are complete,
    // so the pointers into them stay valid.
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (const int error =
            ::posix_spawnp(&pid, argv.front(), actions.Get(), nullptr, argv.data(), environ);
        error != 0)
        ThrowSystemError(error, "posix_spawnp " + arguments.front().toStdString());
    // Stored only after a successful start; from here on the object owes the child a wait.
    FPid = pid;
}

bool ChildProcess::Exited() {
    // With WNOHANG a running child gives 0, which leaves FPid as it is.
    Reap(WNOHANG);
    return FPid == -1;
}

void ChildProcess::Stop() {
    // Once reaped, the process number may be given to another process, so no signal may be sent to
    // it. This also lets Stop be called again, as the destructor does.
    if (FPid == -1)
        return;
    // ESRCH cannot happen for a child not yet reaped; nothing else is worth reporting here.
    ::kill(FPid, SIGTERM);
    // Waits without a time limit until the child has ended.
    Reap(0);
}

void ChildProcess::Reap(int options) {
    if (FPid == -1)
        return;
    int status = 0;
    pid_t result;
    do {
        // A signal can interrupt the wait, which would otherwise leave the child unreaped.
        result = ::waitpid(FPid, &status, options);
    } while (result == -1 && errno == EINTR);
    // ECHILD: someone else reaped it; it is gone either way.
    if (result == FPid || (result == -1 && errno == ECHILD))
        FPid = -1;
}

} // namespace ostrel::bench

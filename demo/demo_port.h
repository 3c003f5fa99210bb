#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace ostrel {

// A pseudo-terminal that plays call records, or a file, into its slave side at the pace of a
// serial line, for a program that opens the slave as its port.
class DemoPort {
public:
    struct Options {
        int Baud = 9600;    // ten bits a byte on the line
        int PauseMs = 1500; // between generated calls on average; after each line of Data
        QByteArray Data;    // played once instead of generated calls when not empty
        std::uint32_t Seed = 20261222;
    };

    // Null with *error when the system gives no pseudo-terminal.
    static std::unique_ptr<DemoPort> Open(QString* error);
    ~DemoPort();
    DemoPort(const DemoPort&) = delete;
    DemoPort& operator=(const DemoPort&) = delete;

    // The device a program opens as its port.
    QString SlavePath() const { return FSlavePath; }

    // Plays on a thread of its own until Stop() or the destructor; `finished` runs on that
    // thread once the given data has all been written.
    void Play(Options options, std::function<void()> finished = {});
    void Stop();

    struct Key {};
    DemoPort(Key, int master, int slave, QString slavePath);

private:
    void Run(const Options& options, const std::function<void()>& finished);
    bool WritePaced(const QByteArray& bytes, int baud);
    bool SleepMs(int milliseconds);

    int FMaster;
    int FSlave;
    QString FSlavePath;
    std::atomic<bool> FStop{false};
    int FWake[2] = {-1, -1};
    std::thread FThread;
};

} // namespace ostrel

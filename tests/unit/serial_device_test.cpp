#include "platform/serial_device.h"

#include "platform/ini_file.h"
#include "platform/sync_event.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::PseudoTerminal;
using test::TempDir;
using OpenError = SerialDevices::OpenError;

// Long enough for a loaded machine; only a broken device ever reaches it.
constexpr auto Deadline = 10s;
constexpr std::uint32_t BufferSize = 2048;
constexpr std::uint32_t ProgramInterval = 250;

std::string Describe(const TDCB& dcb) {
    return std::to_string(dcb.BaudRate) + " baud, " + std::to_string(dcb.ByteSize) +
           " bits, parity " + std::to_string(dcb.Parity) + ", stop " + std::to_string(dcb.StopBits);
}

// Sets the stop event should a test hang: the blocked wait then returns 0 and the test fails.
class Watchdog {
public:
    explicit Watchdog(ManualResetEvent& stop)
        : FThread([&stop](std::stop_token token) {
              std::mutex lock;
              std::unique_lock held(lock);
              std::condition_variable_any never;
              never.wait_for(held, token, Deadline, [] { return false; });
              if (!token.stop_requested())
                  stop.Set();
          }) {}

private:
    std::jthread FThread;
};

// A test's own descriptor on the slave, to look at the settings the device leaves.
class SlaveView {
public:
    explicit SlaveView(const QString& path)
        : FDescriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        EXPECT_NE(FDescriptor, -1) << "cannot open " << path.toStdString();
    }
    ~SlaveView() {
        if (FDescriptor != -1)
            ::close(FDescriptor);
    }
    SlaveView(const SlaveView&) = delete;
    SlaveView& operator=(const SlaveView&) = delete;

    termios Settings() const {
        termios settings{};
        EXPECT_EQ(::tcgetattr(FDescriptor, &settings), 0);
        return settings;
    }

private:
    int FDescriptor;
};

// Line-error counts the test grows by hand; it sees each time the device reads them.
class FakeCounter {
public:
    std::function<LineErrorCounter(int)> Factory() {
        return [this](int) {
            return [this](LineErrorCounts& counts) {
                std::lock_guard held(FLock);
                counts = FCounts;
                ++FCalls;
                FCalled.notify_all();
                return true;
            };
        };
    }
    void Grow(std::uint32_t LineErrorCounts::*kind) {
        std::lock_guard held(FLock);
        ++(FCounts.*kind);
    }
    bool WaitForCalls(int calls) {
        std::unique_lock held(FLock);
        return FCalled.wait_for(held, Deadline, [&] { return FCalls >= calls; });
    }

private:
    std::mutex FLock;
    std::condition_variable FCalled;
    LineErrorCounts FCounts;
    int FCalls = 0;
};

struct ReadOutcome {
    IoStart Start = IoStart::Failed;
    int Wait = WaitFailed; // 2 as well when the read completed at once
    bool Ok = false;
    int Error = 0;
    QByteArray Bytes;
};

// One read, start to completion, as the reader thread does it.
ReadOutcome ReadOnce(CommDevice& device, const ManualResetEvent& stop,
                     std::uint32_t size = BufferSize) {
    std::vector<char> buffer(size);
    std::uint32_t count = 0;
    ReadOutcome outcome;
    outcome.Start = device.ReadFile(buffer.data(), size, &count);
    switch (outcome.Start) {
    case IoStart::Failed:
        outcome.Error = errno;
        return outcome;
    case IoStart::Completed:
        outcome.Wait = 2;
        break;
    case IoStart::Pending:
        outcome.Wait = device.WaitForReader(stop);
        if (outcome.Wait != 2)
            return outcome;
        if (!device.GetReadResult(&count)) {
            outcome.Error = errno;
            return outcome;
        }
        break;
    }
    outcome.Ok = true;
    outcome.Bytes = QByteArray(buffer.data(), count);
    return outcome;
}

class SerialDeviceTest : public ::testing::Test {
protected:
    SerialDeviceTest() {
        TIniFile(FSettings).WriteString(QStringLiteral("Devices"), QStringLiteral("COM1"),
                                        FTerminal.SlavePath());
    }

    std::unique_ptr<CommDevice> Open(std::function<LineErrorCounter(int)> counters = {},
                                     std::uint32_t interval = ProgramInterval) {
        OpenError error = OpenError::None;
        auto device =
            LinuxSerialDevices(FSettings, std::move(counters)).Open(QStringLiteral("COM1"), &error);
        EXPECT_TRUE(device) << "error " << int(error) << ", errno " << errno;
        if (device) {
            TCommTimeouts timeouts;
            timeouts.ReadIntervalTimeout = interval;
            EXPECT_TRUE(device->SetCommTimeouts(timeouts));
            EXPECT_TRUE(device->SetCommMask(EV_ERR));
        }
        return device;
    }

    // Reads until `expected` bytes came or a read ends without any.
    QByteArray Receive(CommDevice& device, qsizetype expected) {
        QByteArray received;
        while (received.size() < expected) {
            const ReadOutcome outcome = ReadOnce(device, *FStop);
            EXPECT_TRUE(outcome.Ok) << "wait " << outcome.Wait << ", errno " << outcome.Error;
            if (!outcome.Ok || outcome.Bytes.isEmpty())
                break;
            received += outcome.Bytes;
        }
        return received;
    }

    // What the master side gets, until `expected` bytes or the deadline.
    QByteArray MasterReceive(qsizetype expected) {
        QByteArray received;
        const auto end = std::chrono::steady_clock::now() + Deadline;
        while (received.size() < expected && std::chrono::steady_clock::now() < end)
            received += FTerminal.Read(100);
        return received;
    }

    TempDir FDir;
    QString FSettings = FDir.File(QStringLiteral("ostrel.ini"));
    PseudoTerminal FTerminal;
    std::unique_ptr<ManualResetEvent> FStop = ManualResetEvent::Create();
    Watchdog FWatchdog{*FStop};
};

TEST(SerialDevicePath, PortNamesResolveThroughTheSettingsFileAtEveryCall) {
    TempDir dir;
    const QString settings = dir.File(QStringLiteral("ostrel.ini"));
    const LinuxSerialDevices devices(settings);
    struct Case {
        const char* Name;
        const char* Path;
    };
    const Case defaults[] = {
        {"COM1", "/dev/ttyS0"},
        {"com2", "/dev/ttyS1"},
        {"COM3", "/dev/ttyS2"},
        {"Com4", "/dev/ttyS3"},
        {"COM5", ""},
        {"", ""},
        {"COM", ""},
        {"COM0", ""},
        {"COM10", ""},
        {"COM1 ", ""},
        {"xCOM1", ""},
        {"ttyS0", ""},
    };
    for (const Case& entry : defaults)
        EXPECT_EQ(devices.DevicePath(QString::fromLatin1(entry.Name)),
                  QString::fromLatin1(entry.Path))
            << entry.Name;

    TIniFile ini(settings);
    ini.WriteString(QStringLiteral("Devices"), QStringLiteral("COM2"),
                    QStringLiteral("/dev/ttyUSB0"));
    ini.WriteString(QStringLiteral("Devices"), QStringLiteral("COM5"),
                    QStringLiteral("/dev/ttyS9"));
    EXPECT_EQ(devices.DevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(devices.DevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(devices.DevicePath(QStringLiteral("COM5")), QString());

    ini.WriteString(QStringLiteral("Devices"), QStringLiteral("COM2"),
                    QStringLiteral("/dev/ttyACM1"));
    EXPECT_EQ(devices.DevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyACM1"));
}

TEST(SerialDeviceOpen, RefusesWhatIsNoSerialDevice) {
    TempDir dir;
    const QString settings = dir.File(QStringLiteral("ostrel.ini"));
    const QString file = dir.File(QStringLiteral("plain.txt"));
    test::WriteFile(file, "not a terminal");
    const QString folder = dir.File(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        const char* What;
        QString Path;
        OpenError Expected;
    };
    const Case cases[] = {
        {"missing device", dir.File(QStringLiteral("ttyNone")), OpenError::CannotOpen},
        {"empty setting", QString(), OpenError::CannotOpen},
        {"regular file", file, OpenError::NotACommDevice},
        {"folder", folder, OpenError::NotACommDevice},
        {"device that is no terminal", QStringLiteral("/dev/null"), OpenError::NotACommDevice},
    };
    LinuxSerialDevices devices(settings);
    for (const Case& entry : cases) {
        TIniFile(settings).WriteString(QStringLiteral("Devices"), QStringLiteral("COM1"),
                                       entry.Path);
        OpenError error = OpenError::None;
        EXPECT_EQ(devices.Open(QStringLiteral("COM1"), &error), nullptr) << entry.What;
        EXPECT_EQ(error, entry.Expected) << entry.What;
    }
    OpenError error = OpenError::None;
    EXPECT_EQ(devices.Open(QStringLiteral("COM5"), &error), nullptr);
    EXPECT_EQ(error, OpenError::CannotOpen);
    EXPECT_EQ(test::ReadFile(file), "not a terminal");
}

TEST_F(SerialDeviceTest, OpenIsExclusiveUntilTheDeviceIsClosed) {
    auto first = Open();
    ASSERT_TRUE(first);
    OpenError error = OpenError::None;
    EXPECT_EQ(LinuxSerialDevices(FSettings).Open(QStringLiteral("COM1"), &error), nullptr);
    EXPECT_EQ(error, OpenError::CannotOpen);

    first.reset();
    EXPECT_TRUE(Open());
}

TEST_F(SerialDeviceTest, LineIsRawWhileOpenAndAsBeforeOnceClosed) {
    const SlaveView view(FTerminal.SlavePath());
    const termios before = view.Settings();
    ASSERT_TRUE(before.c_lflag & ECHO) << "a fresh pseudo-terminal echoes";
    {
        auto device = Open();
        ASSERT_TRUE(device);
        const termios raw = view.Settings();
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        EXPECT_EQ(raw.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        TDCB dcb;
        dcb.BaudRate = 56000;
        EXPECT_TRUE(device->SetCommState(dcb));
    }
    const termios after = view.Settings();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
}

TEST_F(SerialDeviceTest, EveryByteValuePassesUnchangedBothWays) {
    auto device = Open();
    ASSERT_TRUE(device);
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    ASSERT_TRUE(FTerminal.Write(all));
    EXPECT_EQ(Receive(*device, all.size()), all);

    // Reversed, so that an echo of what came in would show at the head.
    QByteArray reply;
    for (int value = 255; value >= 0; --value)
        reply += char(value);
    std::uint32_t done = 0;
    const IoStart start = device->WriteFile(reply.constData(), std::uint32_t(reply.size()), &done);
    ASSERT_NE(start, IoStart::Failed) << errno;
    if (start == IoStart::Pending) {
        EXPECT_EQ(device->WaitForWriter(*FStop), 1);
        EXPECT_TRUE(device->GetWriteResult(&done));
    }
    EXPECT_EQ(done, std::uint32_t(reply.size()));
    EXPECT_EQ(MasterReceive(reply.size()), reply);
}

TEST_F(SerialDeviceTest, AcceptedLineSettingsReadBack) {
    auto device = Open();
    ASSERT_TRUE(device);
    std::vector<TDCB> cases;
    for (std::uint32_t rate : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u,
                               56000u, 128000u, 256000u, 115200u})
        cases.push_back(TDCB{rate, 8, 0, 0});
    cases.push_back(TDCB{9600, 8, 0, 2});
    cases.push_back(TDCB{128000, 8, 0, 2});
    for (const TDCB& wanted : cases) {
        EXPECT_TRUE(device->SetCommState(wanted)) << Describe(wanted) << ", errno " << errno;
        TDCB got;
        ASSERT_TRUE(device->GetCommState(got));
        EXPECT_EQ(Describe(got), Describe(wanted));
    }
}

TEST_F(SerialDeviceTest, RefusedLineSettingsChangeNothing) {
    auto device = Open();
    ASSERT_TRUE(device);
    // A rate only termios2 sets, so that a rollback must restore more than termios.
    const TDCB previous{56000, 8, 0, 2};
    ASSERT_TRUE(device->SetCommState(previous));
    struct Case {
        const char* What;
        TDCB Settings;
    };
    const Case cases[] = {
        {"4 data bits", {9600, 4, 0, 0}},
        {"9 data bits", {9600, 9, 0, 0}},
        {"parity 5", {9600, 8, 5, 0}},
        {"1.5 stop bits", {9600, 8, 0, 1}},
        {"stop bits 3", {9600, 8, 0, 3}},
        {"rate 0", {0, 8, 0, 0}},
        // A pseudo-terminal keeps 8 data bits without parity whatever it is told.
        {"7 data bits the driver drops", {9600, 7, 0, 0}},
        {"parity the driver drops", {128000, 8, 2, 0}},
    };
    for (const Case& entry : cases) {
        errno = 0;
        EXPECT_FALSE(device->SetCommState(entry.Settings)) << entry.What;
        EXPECT_EQ(errno, EINVAL) << entry.What;
        TDCB got;
        ASSERT_TRUE(device->GetCommState(got));
        EXPECT_EQ(Describe(got), Describe(previous)) << entry.What;
    }
}

TEST_F(SerialDeviceTest, BurstIsDeliveredInFullBuffersThenTheRest) {
    auto device = Open();
    ASSERT_TRUE(device);
    QByteArray burst(5000, Qt::Uninitialized);
    for (qsizetype i = 0; i < burst.size(); ++i)
        burst[i] = char(i % 251);
    ASSERT_TRUE(FTerminal.Write(burst));

    std::vector<qsizetype> sizes;
    QByteArray received;
    while (received.size() < burst.size()) {
        const ReadOutcome outcome = ReadOnce(*device, *FStop);
        ASSERT_TRUE(outcome.Ok) << "wait " << outcome.Wait << ", errno " << outcome.Error;
        sizes.push_back(outcome.Bytes.size());
        received += outcome.Bytes;
    }
    EXPECT_EQ(sizes, (std::vector<qsizetype>{2048, 2048, 904}));
    EXPECT_EQ(received, burst);
}

TEST_F(SerialDeviceTest, OnlySilenceLongerThanTheIntervalEndsARead) {
    struct Case {
        std::chrono::milliseconds Gap;
        std::vector<QByteArray> Reads;
    };
    const Case cases[] = {
        {100ms, {"abcdef"}},
        {400ms, {"ab", "cd", "ef"}},
    };
    auto device = Open();
    ASSERT_TRUE(device);
    for (const Case& entry : cases) {
        std::jthread line([&] {
            for (const char* piece : {"ab", "cd", "ef"}) {
                if (piece[0] != 'a')
                    std::this_thread::sleep_for(entry.Gap);
                EXPECT_TRUE(FTerminal.Write(piece));
            }
        });
        std::vector<QByteArray> reads;
        qsizetype total = 0;
        while (total < 6) {
            const ReadOutcome outcome = ReadOnce(*device, *FStop);
            ASSERT_TRUE(outcome.Ok) << "wait " << outcome.Wait << ", errno " << outcome.Error;
            reads.push_back(outcome.Bytes);
            total += outcome.Bytes.size();
        }
        EXPECT_EQ(reads, entry.Reads) << entry.Gap.count() << " ms apart";
    }
}

TEST_F(SerialDeviceTest, StopEventWakesBlockedWaits) {
    auto device = Open();
    ASSERT_TRUE(device);
    char buffer[BufferSize];
    std::uint32_t count = 0;
    ASSERT_EQ(device->ReadFile(buffer, BufferSize, &count), IoStart::Pending);
    // More than the pseudo-terminal holds while its master reads nothing.
    const QByteArray data(1 << 20, 'w');
    std::uint32_t done = 0;
    ASSERT_EQ(device->WriteFile(data.constData(), std::uint32_t(data.size()), &done),
              IoStart::Pending);

    auto reader = std::async(std::launch::async, [&] { return device->WaitForReader(*FStop); });
    auto writer = std::async(std::launch::async, [&] { return device->WaitForWriter(*FStop); });
    FStop->Set();
    EXPECT_EQ(reader.get(), 0);
    EXPECT_EQ(writer.get(), 0);
}

TEST_F(SerialDeviceTest, HangUpFailsAPendingReadWithAnInvalidHandleError) {
    auto device = Open();
    ASSERT_TRUE(device);
    char buffer[BufferSize];
    std::uint32_t count = 0;
    ASSERT_EQ(device->ReadFile(buffer, BufferSize, &count), IoStart::Pending);
    FTerminal.Close();

    ASSERT_EQ(device->WaitForReader(*FStop), 2);
    errno = 0;
    EXPECT_FALSE(device->GetReadResult(&count));
    EXPECT_TRUE(IsInvalidHandleError(errno)) << errno;

    const ReadOutcome next = ReadOnce(*device, *FStop);
    EXPECT_EQ(next.Start, IoStart::Failed);
    EXPECT_TRUE(IsInvalidHandleError(next.Error)) << next.Error;
}

TEST_F(SerialDeviceTest, HangUpDeliversTheBytesAReadHoldsBeforeFailing) {
    FakeCounter counter;
    // An interval that never ends here: only the hang-up can complete the read.
    auto device = Open(counter.Factory(), 60000);
    ASSERT_TRUE(device);
    auto reader = std::async(std::launch::async, [&] { return ReadOnce(*device, *FStop); });
    ASSERT_TRUE(FTerminal.Write("held"));
    // The counts are read once at open and again after the read took the bytes.
    ASSERT_TRUE(counter.WaitForCalls(2));
    FTerminal.Close();

    const ReadOutcome held = reader.get();
    EXPECT_EQ(held.Wait, 2);
    EXPECT_TRUE(held.Ok) << held.Error;
    EXPECT_EQ(held.Bytes, "held");

    const ReadOutcome next = ReadOnce(*device, *FStop);
    EXPECT_EQ(next.Start, IoStart::Failed);
    EXPECT_TRUE(IsInvalidHandleError(next.Error)) << next.Error;
}

TEST_F(SerialDeviceTest, EachGrownCounterCompletesTheEventWaitWithItsFlag) {
    struct Case {
        std::uint32_t LineErrorCounts::*Kind;
        std::uint32_t Flag;
    };
    const Case cases[] = {
        {&LineErrorCounts::Frame, CE_FRAME},     {&LineErrorCounts::Overrun, CE_OVERRUN},
        {&LineErrorCounts::Parity, CE_RXPARITY}, {&LineErrorCounts::BufferOverrun, CE_RXOVER},
        {&LineErrorCounts::Break, CE_BREAK},
    };
    FakeCounter counter;
    auto device = Open(counter.Factory());
    ASSERT_TRUE(device);
    for (const Case& entry : cases) {
        std::uint32_t mask = 0;
        ASSERT_EQ(device->WaitCommEvent(&mask), IoStart::Pending) << entry.Flag;
        // One byte fills the read: it and the error it brought complete together.
        char byte = 0;
        std::uint32_t count = 0;
        ASSERT_EQ(device->ReadFile(&byte, 1, &count), IoStart::Pending);
        counter.Grow(entry.Kind);
        ASSERT_TRUE(FTerminal.Write("x"));

        // The error is reported first.
        ASSERT_EQ(device->WaitForReader(*FStop), 1) << entry.Flag;
        EXPECT_TRUE(device->GetCommEventResult());
        EXPECT_EQ(mask, EV_ERR);
        std::uint32_t errors = 0;
        EXPECT_TRUE(device->ClearCommError(&errors));
        EXPECT_EQ(errors, entry.Flag);
        EXPECT_TRUE(device->ClearCommError(&errors));
        EXPECT_EQ(errors, 0u);

        ASSERT_EQ(device->WaitForReader(*FStop), 2) << entry.Flag;
        ASSERT_TRUE(device->GetReadResult(&count));
        EXPECT_EQ(QByteArray(&byte, count), "x");
    }
}

TEST_F(SerialDeviceTest, ErrorsGatheredBeforeTheEventWaitCompleteItAtOnce) {
    FakeCounter counter;
    auto device = Open(counter.Factory());
    ASSERT_TRUE(device);
    counter.Grow(&LineErrorCounts::Overrun);
    counter.Grow(&LineErrorCounts::Break);
    ASSERT_TRUE(FTerminal.Write("y"));
    EXPECT_EQ(Receive(*device, 1), "y");

    std::uint32_t mask = 0;
    EXPECT_EQ(device->WaitCommEvent(&mask), IoStart::Completed);
    EXPECT_EQ(mask, EV_ERR);
    std::uint32_t errors = 0;
    EXPECT_TRUE(device->ClearCommError(&errors));
    EXPECT_EQ(errors, CE_OVERRUN | CE_BREAK);
    EXPECT_EQ(device->WaitCommEvent(&mask), IoStart::Pending);
}

TEST_F(SerialDeviceTest, WriteCompletesOnceTheLineHasTakenEverything) {
    auto device = Open();
    ASSERT_TRUE(device);
    std::uint32_t done = 7;
    EXPECT_EQ(device->WriteFile("", 0, &done), IoStart::Completed);
    EXPECT_EQ(done, 0u);

    QByteArray data(200000, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 % 253);
    ASSERT_EQ(device->WriteFile(data.constData(), std::uint32_t(data.size()), &done),
              IoStart::Pending);
    auto drained = std::async(std::launch::async, [&] { return MasterReceive(data.size()); });
    EXPECT_EQ(device->WaitForWriter(*FStop), 1);
    ASSERT_TRUE(device->GetWriteResult(&done));
    EXPECT_EQ(done, std::uint32_t(data.size()));
    EXPECT_EQ(drained.get(), data);
}

TEST_F(SerialDeviceTest, HangUpFailsWritesWithAnInvalidHandleError) {
    auto device = Open();
    ASSERT_TRUE(device);
    const QByteArray data(1 << 20, 'h');
    std::uint32_t done = 0;
    ASSERT_EQ(device->WriteFile(data.constData(), std::uint32_t(data.size()), &done),
              IoStart::Pending);
    FTerminal.Close();

    ASSERT_EQ(device->WaitForWriter(*FStop), 1);
    errno = 0;
    EXPECT_FALSE(device->GetWriteResult(&done));
    EXPECT_TRUE(IsInvalidHandleError(errno)) << errno;
    EXPECT_EQ(device->WriteFile("z", 1, &done), IoStart::Failed);
    EXPECT_TRUE(IsInvalidHandleError(errno)) << errno;
}

TEST_F(SerialDeviceTest, APurgeDropsTheBytesAReadHeldSoNoReadHasAHole) {
    const auto device = Open();
    ASSERT_TRUE(device);
    ReadOutcome outcome;
    std::thread reader([&] { outcome = ReadOnce(*device, *FStop); });
    // The read holds these and waits for the line to go quiet...
    ASSERT_TRUE(FTerminal.Write("before the purge "));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // ...when the input is purged and the line goes on.
    ASSERT_TRUE(device->PurgeComm(PURGE_RXABORT | PURGE_RXCLEAR));
    ASSERT_TRUE(FTerminal.Write("after"));
    reader.join();
    ASSERT_TRUE(outcome.Ok) << outcome.Wait;
    EXPECT_EQ(outcome.Bytes, "after");
}

} // namespace
} // namespace ostrel

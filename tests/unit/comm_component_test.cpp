#include "platform/ini_file.h"
#include "platform/serial_device.h"
#include "serial/comms_error.h"
#include "serial/kest_comm32.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace ostrel::test {
namespace {

// Line-error counts a test raises, read by the devices it opens.
struct FakeCounters {
    std::mutex Lock;
    LineErrorCounts Counts;

    void Add(std::uint32_t LineErrorCounts::*kind, std::uint32_t n = 1) {
        const std::lock_guard guard(Lock);
        Counts.*kind += n;
    }
    LineErrorCounter Counter() {
        return [this](LineErrorCounts& counts) {
            const std::lock_guard guard(Lock);
            counts = Counts;
            return true;
        };
    }
};

// The real devices, keeping a look at the last one opened.
struct ObservedDevices final : SerialDevices {
    explicit ObservedDevices(SerialDevices& real) : Real(real) {}
    std::unique_ptr<CommDevice> Open(const QString& portName, OpenError* error) override {
        auto device = Real.Open(portName, error);
        Last = device.get();
        return device;
    }
    SerialDevices& Real;
    CommDevice* Last = nullptr;
};

// A component on COM1, which is the slave side of a pseudo-terminal the test writes to.
class CommComponentTest : public ::testing::Test {
protected:
    CommComponentTest() {
        MapCom1(terminal.SlavePath());
        comm.SetBaudRate(TBaudRate::___9600);
        comm.SetDataBits(TDataBits::_8);
        comm.SetOnReceiveData([this](const void* buffer, std::uint16_t length) {
            const char* bytes = static_cast<const char*>(buffer);
            chunks.emplace_back(bytes, length);
            terminated &= bytes[length] == '\0';
        });
    }

    void MapCom1(const QString& device) {
        TIniFile(settings).WriteString(QStringLiteral("Devices"), QStringLiteral("COM1"), device);
    }

    QByteArray Received() const { return chunks.join(); }
    bool WaitForReceived(const QByteArray& expected) {
        return WaitUntil([&] { return Received().size() >= expected.size(); }) &&
               Received() == expected;
    }

    QString OpenError() {
        try {
            comm.OpenPort();
        } catch (const ECommsError& error) {
            return error.Message();
        }
        return QString();
    }

    TempDir dir;
    QString settings = dir.File(QStringLiteral("ostrel.ini"));
    PseudoTerminal terminal;
    FakeCounters counters;
    LinuxSerialDevices devices{settings, [this](int) { return counters.Counter(); }};
    ObservedDevices observed{devices};
    TKestComm32 comm{observed};
    QByteArrayList chunks;
    bool terminated = true;
};

TEST_F(CommComponentTest, EveryByteArrivesUnchangedAndTerminated) {
    ASSERT_TRUE(comm.OpenPort());
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    ASSERT_TRUE(terminal.Write(all));
    EXPECT_TRUE(WaitForReceived(all));
    EXPECT_TRUE(terminated);
    EXPECT_EQ(terminal.Read(100), QByteArray()) << "nothing is echoed";
}

TEST_F(CommComponentTest, ChunksFollowTheQuietTimeAndTheBufferSize) {
    ASSERT_TRUE(comm.OpenPort());
    QByteArray burst(5000, 'x');
    for (int i = 0; i < burst.size(); ++i)
        burst[i] = char('a' + i % 26);
    ASSERT_TRUE(terminal.Write(burst));
    ASSERT_TRUE(WaitForReceived(burst));
    EXPECT_GE(chunks.size(), 3);
    for (const QByteArray& chunk : chunks)
        EXPECT_LE(chunk.size(), 2048);

    chunks.clear();
    // Bytes 100 ms apart make one chunk; a 400 ms pause starts the next.
    for (const char* part : {"A", "B", "C"}) {
        terminal.Write(part);
        QThread::msleep(100);
    }
    QThread::msleep(400);
    terminal.Write("D");
    ASSERT_TRUE(WaitForReceived("ABCD"));
    EXPECT_EQ(chunks, (QByteArrayList{"ABC", "D"}));
}

TEST_F(CommComponentTest, ReopensWithNewSettings) {
    ASSERT_TRUE(comm.OpenPort());
    comm.ClosePort();
    comm.ClosePort(); // closed already: nothing happens
    // A pseudo-terminal keeps the rate and the stop bits, but only 8 bits without parity.
    comm.SetBaudRate(TBaudRate::__19200);
    comm.SetStopBits(TStopBits::_2);
    ASSERT_TRUE(comm.OpenPort());

    TDCB dcb;
    ASSERT_TRUE(observed.Last->GetCommState(dcb));
    EXPECT_EQ(dcb.BaudRate, 19200u);
    EXPECT_EQ(dcb.StopBits, 2);

    ASSERT_TRUE(terminal.Write("after the reopen"));
    EXPECT_TRUE(WaitForReceived("after the reopen"));
}

TEST_F(CommComponentTest, SettingsTheDriverRefusesStillOpen) {
    comm.SetBaudRate(TBaudRate(200)); // outside the table: the driver's rate stays
    ASSERT_TRUE(comm.OpenPort());
    TDCB before;
    ASSERT_TRUE(observed.Last->GetCommState(before));
    comm.ClosePort();

    comm.SetDataBits(TDataBits::_4);
    comm.SetStopBits(TStopBits::_1_5);
    ASSERT_TRUE(comm.OpenPort());
    TDCB after;
    ASSERT_TRUE(observed.Last->GetCommState(after));
    EXPECT_EQ(after.BaudRate, before.BaudRate);
    EXPECT_EQ(after.ByteSize, before.ByteSize);
    EXPECT_EQ(after.StopBits, before.StopBits);
    ASSERT_TRUE(terminal.Write("still works"));
    EXPECT_TRUE(WaitForReceived("still works"));
}

TEST_F(CommComponentTest, OpeningAnOpenComponentLeavesItRunning) {
    ASSERT_TRUE(comm.OpenPort());
    EXPECT_EQ(OpenError(), QStringLiteral("Already have a comm file open"));
    ASSERT_TRUE(terminal.Write("still open"));
    EXPECT_TRUE(WaitForReceived("still open"));
}

TEST_F(CommComponentTest, OpenErrorsSayWhy) {
    struct Case {
        const char* Name;
        QString Device;
        TCommPort Port;
        const char* Error;
    };
    const QString plainFile = dir.File(QStringLiteral("plain"));
    WriteFile(plainFile, "not a port");
    const Case cases[] = {
        {"missing device", dir.File(QStringLiteral("nothing-here")), TCommPort::Com1,
         "Error opening com port"},
        {"regular file", plainFile, TCommPort::Com1, "File handle is not a comm handle. "},
        {"folder", dir.Path(), TCommPort::Com1, "File handle is not a comm handle. "},
        {"unset port", terminal.SlavePath(), TCommPort(255), "Error opening com port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MapCom1(c.Device);
        comm.SetCommPort(c.Port);
        EXPECT_EQ(OpenError(), QString::fromLatin1(c.Error));
        EXPECT_FALSE(comm.IsOpen());
    }
}

TEST_F(CommComponentTest, ASecondComponentCannotOpenTheSamePort) {
    ASSERT_TRUE(comm.OpenPort());
    TKestComm32 second(devices);
    EXPECT_THROW(second.OpenPort(), ECommsError);
    comm.ClosePort();
    EXPECT_TRUE(second.OpenPort()) << "free again once the first has closed it";
}

TEST_F(CommComponentTest, LineErrorsArriveAsReportsAndReceptionGoesOn) {
    ASSERT_TRUE(comm.OpenPort());
    counters.Add(&LineErrorCounts::Frame);
    terminal.Write("1");
    ASSERT_TRUE(WaitUntil([&] { return Received().endsWith("1"); }));
    counters.Add(&LineErrorCounts::Overrun);
    counters.Add(&LineErrorCounts::Parity);
    terminal.Write("2");
    ASSERT_TRUE(WaitUntil([&] { return Received().endsWith("2"); }));
    counters.Add(&LineErrorCounts::Frame);
    counters.Add(&LineErrorCounts::Break);
    terminal.Write("3");
    ASSERT_TRUE(WaitUntil([&] { return Received().endsWith("3"); }));

    EXPECT_EQ(chunks, (QByteArrayList{
                          "Comm Event: CE_FRAME, EvtMask = 8", "1",
                          "Comm Event: CE_OVERRUN and CE_RXPARITY, EvtMask = 6", "2",
                          "Comm Event: CE_FRAME and EV_ERR Unknown EvtMask, EvtMask = 24", "3"}));
}

TEST_F(CommComponentTest, TheWriterSendsQueuedBlocksInOrder) {
    ASSERT_TRUE(comm.OpenPort());
    const auto send = [this](const QByteArray& bytes) {
        LocalBlock block = LocalAlloc(std::size_t(bytes.size()) + 1);
        std::memcpy(block.get(), bytes.constData(), std::size_t(bytes.size()));
        return comm.SendBlock(std::move(block), std::uint32_t(bytes.size()));
    };
    EXPECT_TRUE(send("ATZ\r"));
    EXPECT_TRUE(send(""));
    EXPECT_TRUE(send("ATI\r"));
    QByteArray sent;
    EXPECT_TRUE(WaitUntil([&] {
        sent += terminal.Read(10);
        return sent.size() >= 8;
    }));
    EXPECT_EQ(sent, "ATZ\rATI\r");
    comm.ClosePort();
    EXPECT_FALSE(send("after the close")); // released by the component, never written
}

TEST_F(CommComponentTest, ADeviceThatGoesAwayAsksForAHangup) {
    int hangups = 0;
    comm.SetOnRequestHangup([&] { ++hangups; });
    ASSERT_TRUE(comm.OpenPort());
    terminal.Write("last words");
    ASSERT_TRUE(WaitForReceived("last words"));
    terminal.Close();
    EXPECT_TRUE(WaitUntil([&] { return hangups > 0; }));
    EXPECT_TRUE(comm.IsOpen()) << "only the owner closes it";
    comm.ClosePort();
}

TEST_F(CommComponentTest, DataPostedJustBeforeTheCloseArrivesAfterIt) {
    ASSERT_TRUE(comm.OpenPort());
    terminal.Write("late");
    QThread::msleep(400); // read and posted, not yet handled: the loop has not run
    comm.ClosePort();
    EXPECT_TRUE(WaitForReceived("late"));
}

} // namespace
} // namespace ostrel::test

/*
 * Drives the serial component against a pseudo-terminal, so that bytes, line settings and failures
 * can be checked without hardware. A test writes to the terminal's far side, the component's
 * reader thread collects the bytes into chunks, and these pass through a mailbox to a callback in
 * the fixture that records them. Callbacks run while the test waits with WaitUntil or calls
 * DeliverPending; HoldUntil waits without delivering. The device map must be set before a port is
 * opened, and a component must be closed before another can open the same line.
 */
#include "ini/ini_file.h"
#include "platform/clock.h"
#include "ports/port_choices.h"
#include "ports/port_open_failure.h"
#include "ports/serial_device.h"
#include "ports/serial_speed.h"
#include "serial/comms_error.h"
#include "serial/kest_comm32.h"
#include "serial/read_thread.h"
#include "settings/settings.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

// Line-error counts a test raises, read by the devices it opens.
struct FakeCounters {
    // Taken both by Add and by the functions Counter returns, since a count may be read from
    // another thread while the test raises it.
    std::mutex Lock;
    // Running totals, never reset. A reader of them has to compare with its previous copy to find
    // what is new.
    LineErrorCounts Counts;

    // The member pointer picks which total grows. Each call locks by itself, so two calls in a row
    // are two separate changes to anyone reading.
    void Add(std::uint32_t LineErrorCounts::*kind, std::uint32_t n = 1) {
        const std::lock_guard guard(Lock);
        Counts.*kind += n;
    }
    // The returned function keeps a pointer to this object, which must therefore outlive every
    // device that was given one. It copies all totals under one lock and returns true each time.
    LineErrorCounter Counter() {
        return [this](LineErrorCounts& counts) {
            const std::lock_guard guard(Lock);
            counts = Counts;
            return true;
        };
    }
};

// A test's own descriptor on the slave, to look at the settings the port leaves.
class SlaveView {
public:
    // O_NOCTTY keeps the terminal from becoming the test process's controlling one, and O_NONBLOCK
    // keeps the open from waiting for a carrier.
    explicit SlaveView(const QString& path)
        : FDescriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_NE(FDescriptor, -1) << "cannot open " << path.toStdString();
    }
    ~SlaveView() {
        if (FDescriptor != -1)
            ::close(FDescriptor);
    }
    // A copy would close the same descriptor a second time.
    SlaveView(const SlaveView&) = delete;
    SlaveView& operator=(const SlaveView&) = delete;

    termios Settings() const {
        termios settings{};
        EXPECT_EQ(::tcgetattr(FDescriptor, &settings), 0);
        return settings;
    }
    // Asks through GetBaudRate and not through the termios speed codes, which have no constant for
    // rates such as 14400 or 250000.
    std::uint32_t Rate() const {
        std::uint32_t rate = 0;
        EXPECT_EQ(GetBaudRate(FDescriptor, &rate), 0);
        return rate;
    }

private:
    int FDescriptor;
};

// One call of the receive callback, with the bytes copied out of its buffer so that they can be
// compared after the call has returned.
struct Chunk {
    QByteArray Bytes;
    TChunkEnd End;
    bool operator==(const Chunk&) const = default;
};

// A component on COM1, which is the slave side of a pseudo-terminal the test writes to.
class CommComponentTest : public ::testing::Test {
protected:
    // Leaves COM1 mapped and the component set up but closed, so a test can still change settings
    // before it opens. Eight data bits are needed because a pseudo-terminal takes no other size.
    CommComponentTest() {
        MapCom1(terminal.SlavePath());
        comm.SetBaudRate(TBaudRate::___9600);
        comm.SetDataBits(TDataBits::_8);
        comm.SetOnReceiveData(
            [this](const void* buffer, std::uint16_t length, TChunkEnd end, std::int64_t arrived) {
                const char* bytes = static_cast<const char*>(buffer);
                chunks.push_back({QByteArray(bytes, length), end});
                arrivals.push_back(arrived);
                // The buffer must hold a zero just past its length, also for a full chunk. The
                // flag only ever goes from true to false, so one bad chunk is remembered to the
                // end of the test.
                terminated &= bytes[length] == '\0';
            });
    }

    // A second component on the same port, whose reader asks `clock` at each read; its chunks
    // go where the first one's do.
    std::unique_ptr<TKestComm32> DatedComm(const Clock& clock) {
        // The component keeps the clock's address and its reader uses it, so a test must declare
        // the clock before the component and thereby destroy it after.
        auto dated = std::make_unique<TKestComm32>(devices, ChunkMailbox::DefaultBound, &clock);
        dated->SetDataBits(TDataBits::_8);
        dated->SetOnReceiveData(
            [this](const void* buffer, std::uint16_t length, TChunkEnd end, std::int64_t) {
                chunks.push_back({QByteArray(static_cast<const char*>(buffer), length), end});
            });
        return dated;
    }

    // Goes through the settings file and its loader, as the program's own map does. The temporary
    // TIniFile is gone before the file is loaded. Call it while the port is closed, for the next
    // open to use.
    void MapCom1(const QString& device) {
        TIniFile(settings).WriteString(QStringLiteral("Devices"), QStringLiteral("COM1"), device);
        devices.SetDevices(LoadSettings(settings, {}).Devices);
    }

    // Joins every chunk whatever its end, so the text of error reports is part of the result as
    // well as the line's bytes.
    QByteArray Received() const {
        QByteArray all;
        for (const Chunk& chunk : chunks)
            all += chunk.Bytes;
        return all;
    }
    // Waits for the number of bytes and compares afterwards: wrong bytes fail at once and do not
    // use up the whole wait. It counts from the last time chunks was cleared, not from the last
    // write.
    bool WaitForReceived(const QByteArray& expected) {
        return WaitUntil([&] { return Received().size() >= expected.size(); }) &&
               Received() == expected;
    }

    // An empty result means the open succeeded, and the port is then left open. The absence is
    // written only when the open fails with ECommsError.
    QString OpenError(PortAbsence* absence = nullptr) {
        try {
            comm.OpenPort();
        } catch (const ECommsError& error) {
            if (absence)
                *absence = error.Absence();
            return error.Message();
        }
        return QString();
    }

    // The order of these members matters: settings is built from dir, devices hands out functions
    // that point into counters, and comm uses devices. Destruction runs backwards, so comm goes
    // before all of those.
    TempDir dir;
    QString settings = dir.File(QStringLiteral("ostrel.ini"));
    PseudoTerminal terminal;
    FakeCounters counters;
    // Starts with the default map, which the fixture's constructor replaces. Every device gets the
    // same counters, whatever number it is asked with.
    LinuxSerialDevices devices{DefaultSettings({}).Devices,
                               [this](int) { return counters.Counter(); }};
    TKestComm32 comm{devices};
    std::vector<Chunk> chunks;
    std::vector<std::int64_t> arrivals;
    bool terminated = true;
};

// A clock for the reader's thread that moves on a second each time it is asked.
class SteppingClock final : public Clock {
public:
    static constexpr std::int64_t Start = 1'800'000'000'000;
    // The count is raised after its old value is used: the first answer is exactly Start, the
    // second Start + 1000, so the value tells which call produced it.
    QDateTime Now() const override {
        return QDateTime::fromMSecsSinceEpoch(Start + 1000 * FAsked++);
    }
    int Asked() const { return FAsked; }

private:
    // Atomic because the reader's thread raises it while the test polls Asked; mutable because Now
    // is const in the interface.
    mutable std::atomic<int> FAsked = 0;
};

// The 256 values include zero, the XON and XOFF codes, carriage return and the interrupt
// character, which a line not in raw mode would act on or change.
TEST_F(CommComponentTest, EveryByteValuePassesUnchangedBothWays) {
    ASSERT_TRUE(comm.OpenPort());
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    ASSERT_TRUE(terminal.Write(all));
    EXPECT_TRUE(WaitForReceived(all));
    EXPECT_TRUE(terminated);
    EXPECT_EQ(terminal.Read(100), QByteArray()) << "nothing is echoed";

    // Reversed, so that an echo of what came in would show at the head.
    QByteArray reply;
    for (int value = 255; value >= 0; --value)
        reply += char(value);
    EXPECT_TRUE(comm.SendBlock(reply.left(100)));
    // An empty block counts as sent and must add nothing between the two parts around it.
    EXPECT_TRUE(comm.SendBlock(QByteArray()));
    EXPECT_TRUE(comm.SendBlock(reply.mid(100)));
    QByteArray sent;
    EXPECT_TRUE(WaitUntil([&] {
        // One read may bring only part of the reply, so the pieces are added up until the length
        // is reached.
        sent += terminal.Read(10);
        return sent.size() >= reply.size();
    }));
    EXPECT_EQ(sent, reply);
    comm.ClosePort();
    EXPECT_FALSE(comm.SendBlock("after the close"));
}

TEST_F(CommComponentTest, ChunksEndAtTheBufferSizeOrAfterAQuarterSecondOfQuiet) {
    ASSERT_TRUE(comm.OpenPort());
    // 5000 bytes make two chunks of 2048 and a rest of 904. The letters repeat every 26 bytes,
    // which does not divide 2048: the second chunk starts with 'u', so a swapped or repeated chunk
    // would show.
    QByteArray burst(5000, 'x');
    for (int i = 0; i < burst.size(); ++i)
        burst[i] = char('a' + i % 26);
    ASSERT_TRUE(terminal.Write(burst));
    ASSERT_TRUE(WaitForReceived(burst));
    EXPECT_EQ(chunks, (std::vector<Chunk>{{burst.left(2048), TChunkEnd::Full},
                                          {burst.mid(2048, 2048), TChunkEnd::Full},
                                          {burst.mid(4096), TChunkEnd::Quiet}}));

    // A burst of exactly full chunks: the quiet after it still ends the line.
    chunks.clear();
    ASSERT_TRUE(terminal.Write(burst.left(2048)));
    // Counts chunks and not bytes, since the second one is empty and a wait for 2048 bytes would
    // be over before it came.
    ASSERT_TRUE(WaitUntil([&] { return chunks.size() >= 2; }));
    EXPECT_EQ(chunks, (std::vector<Chunk>{{burst.left(2048), TChunkEnd::Full},
                                          {QByteArray(), TChunkEnd::Quiet}}));

    chunks.clear();
    // Bytes 100 ms apart make one chunk; a 400 ms pause starts the next.
    for (const char* part : {"A", "B", "C"}) {
        terminal.Write(part);
        // Shorter than the quiet time, so each byte starts the wait anew. After "C" this pause and
        // the next add up to 500 ms, well past a quarter second, and the chunk ends before "D" is
        // written.
        QThread::msleep(100);
    }
    QThread::msleep(400);
    terminal.Write("D");
    ASSERT_TRUE(WaitForReceived("ABCD"));
    EXPECT_EQ(chunks, (std::vector<Chunk>{{"ABC", TChunkEnd::Quiet}, {"D", TChunkEnd::Quiet}}));
}

TEST_F(CommComponentTest, AChunkCarriesTheTimeItsFirstByteWasRead) {
    SteppingClock clock;
    const std::unique_ptr<TKestComm32> dated = DatedComm(clock);
    std::vector<std::int64_t> times;
    // Replaces the callback DatedComm installed, which drops the arrival time.
    dated->SetOnReceiveData([&](const void*, std::uint16_t, TChunkEnd, std::int64_t arrived) {
        times.push_back(arrived);
    });
    ASSERT_TRUE(dated->OpenPort());
    ASSERT_TRUE(terminal.Write("A"));
    // Makes sure "A" has been read before "B" is written, so that the two cannot come in with a
    // single read.
    ASSERT_TRUE(WaitUntil([&] { return clock.Asked() >= 1; }));
    // More of the same line, read later: the chunk keeps the first read's time, not the
    // time of the quiet that ends it.
    ASSERT_TRUE(terminal.Write("B"));
    ASSERT_TRUE(WaitUntil([&] { return !times.empty(); }));
    EXPECT_EQ(times.front(), SteppingClock::Start);
    // The line takes one open at a time, so this component has to let go before the other one
    // opens.
    dated->ClosePort();

    // Without a clock of its own the component dates chunks by the system's.
    ASSERT_TRUE(comm.OpenPort());
    const std::int64_t before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(terminal.Write("C"));
    ASSERT_TRUE(WaitForReceived("C"));
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_GE(arrivals[0], before);
    // A chunk is delivered only after its quiet has passed, so the first byte's time must lie
    // about that long ago. A time taken at delivery would be close to now and fail; the 50 ms
    // allow for imprecise timers.
    EXPECT_LE(arrivals[0], QDateTime::currentMSecsSinceEpoch() - TReadThread::QuietTimeMs + 50);
}

TEST_F(CommComponentTest, AStopHandsOverWhatWasReadBeforeItPurges) {
    // The reader asks its clock at each read: once it has, the bytes wait with it for the
    // line's quiet.
    SteppingClock clock;
    const std::unique_ptr<TKestComm32> dated = DatedComm(clock);
    ASSERT_TRUE(dated->OpenPort());
    // Fewer bytes than the 2048 of a full chunk, so nothing is handed over until the quiet or the
    // stop.
    ASSERT_TRUE(terminal.Write(QByteArray(1500, 'p')));
    ASSERT_TRUE(HoldUntil([&] { return clock.Asked() >= 1; }));
    dated->ClosePort();
    // Runs the callback here for what the stopped reader left in the mailbox, with no event loop
    // needed.
    dated->DeliverPending();
    EXPECT_EQ(chunks, (std::vector<Chunk>{{QByteArray(1500, 'p'), TChunkEnd::Quiet}}));

    // Sent just before the stop, perhaps not yet taken from the driver.
    chunks.clear();
    ASSERT_TRUE(comm.OpenPort());
    ASSERT_TRUE(terminal.Write("12.03.04 09:15 201 01 84951234567 00:03:12\r\n"));
    comm.ClosePort();
    comm.DeliverPending();
    // Compares the joined bytes only, because how they fall into chunks depends on how far the
    // reader had come at the stop.
    EXPECT_EQ(Received(), "12.03.04 09:15 201 01 84951234567 00:03:12\r\n");
}

TEST_F(CommComponentTest, EverySpeedTheListOffersRunsTheLineAtTheRateItNames) {
    const SlaveView view(terminal.SlavePath());
    for (std::size_t index = 0; index < BaudRateChoices.size(); ++index) {
        const char* label = BaudRateChoices[index].Label;
        SCOPED_TRACE(label);
        // Relies on the list and the enumeration having the same order. The expected rate is read
        // from the label, so an entry out of place makes the two differ.
        comm.SetBaudRate(TBaudRate(index));
        ASSERT_TRUE(comm.OpenPort());
        EXPECT_EQ(view.Rate(), QByteArray(label).toUInt());
        comm.ClosePort();
    }
}

TEST_F(CommComponentTest, LineIsRawAndAsAskedWhileOpenAndAsBeforeOnceClosed) {
    const SlaveView view(terminal.SlavePath());
    const termios before = view.Settings();
    // If echo were off from the start, finding it off while the port is open would prove nothing.
    ASSERT_TRUE(before.c_lflag & ECHO) << "a fresh pseudo-terminal echoes";
    // Expected stands apart from Rate because a typed rate overrides the list: 9600 with 250000
    // typed must run at 250000. The last row types 0 after 1000000 and must fall back to the
    // list's 115200.
    struct Case {
        TBaudRate Rate;
        std::uint32_t Expected;
        TStopBits Stop;
        TFlowControl Flow;
        std::int32_t Typed = 0; // a rate typed in, which wins over the list's
    };
    const Case cases[] = {
        {TBaudRate::___9600, 9600, TStopBits::_1, TFlowControl::None},
        {TBaudRate::__14400, 14400, TStopBits::_2, TFlowControl::RtsCts},
        {TBaudRate::__56000, 56000, TStopBits::_1, TFlowControl::XonXoff},
        {TBaudRate::_256000, 256000, TStopBits::_2, TFlowControl::None},
        {TBaudRate::_921600, 921600, TStopBits::_1, TFlowControl::RtsCts},
        {TBaudRate::___9600, 250000, TStopBits::_1, TFlowControl::None, 250000},
        {TBaudRate::___9600, 1000000, TStopBits::_1, TFlowControl::None, 1000000},
        {TBaudRate::_115200, 115200, TStopBits::_1, TFlowControl::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        comm.SetBaudRate(c.Rate);
        // Set in every row, also when it is 0: the same component is used throughout and would
        // otherwise keep the previous row's typed rate.
        comm.SetCustomBaudRate(c.Typed);
        comm.SetStopBits(c.Stop);
        comm.SetFlowControl(c.Flow);
        ASSERT_TRUE(comm.OpenPort());
        const termios raw = view.Settings();
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        // CLOCAL makes the line ignore the modem's carrier signal, and without CREAD nothing would
        // be received.
        EXPECT_EQ(raw.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(view.Rate(), c.Expected);
        EXPECT_EQ(bool(raw.c_cflag & CSTOPB), c.Stop == TStopBits::_2);
        EXPECT_EQ(bool(raw.c_cflag & CRTSCTS), c.Flow == TFlowControl::RtsCts);
        EXPECT_EQ(bool(raw.c_iflag & IXON), c.Flow == TFlowControl::XonXoff);
        ASSERT_TRUE(terminal.Write("works"));
        EXPECT_TRUE(WaitForReceived("works"));
        // Without this the next row would compare "worksworks" with "works".
        chunks.clear();
        comm.ClosePort();
    }
    // Read after eight opens and closes, so settings that were saved wrongly in any round and
    // carried on would show here.
    const termios after = view.Settings();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

TEST_F(CommComponentTest, ASettingTheLineDoesNotTakeFailsTheOpenAndNamesIt) {
    struct Case {
        const char* Setting;
        TBaudRate Rate;
        TDataBits Bits;
        TParity Parity;
        TStopBits Stop;
    };
    // Each row has one setting that must be refused, and the message has to name that one. Values
    // outside an enumeration are shown by number, as 200 and 9 are. The even parity row runs at
    // 128000, so the unusual speed must be accepted and the parity blamed.
    const Case cases[] = {
        {"биты данных: 4", TBaudRate::___9600, TDataBits::_4, TParity::None, TStopBits::_1},
        {"стоповые биты: 1.5", TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1_5},
        // A pseudo-terminal keeps 8 bits without parity whatever it is told.
        {"биты данных: 7", TBaudRate::___9600, TDataBits::_7, TParity::None, TStopBits::_1},
        {"чётность: Чёт", TBaudRate::_128000, TDataBits::_8, TParity::Even, TStopBits::_1},
        {"скорость: №200", TBaudRate(200), TDataBits::_8, TParity::None, TStopBits::_1},
        {"чётность: №9", TBaudRate::___9600, TDataBits::_8, TParity(9), TStopBits::_1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Setting);
        comm.SetBaudRate(c.Rate);
        comm.SetDataBits(c.Bits);
        comm.SetParity(c.Parity);
        comm.SetStopBits(c.Stop);
        EXPECT_EQ(OpenError(), QStringLiteral("Порт %1 не принимает настройку «%2»")
                                   .arg(terminal.SlavePath(), QString::fromUtf8(c.Setting)));
        EXPECT_FALSE(comm.IsOpen());
    }
    comm.SetBaudRate(TBaudRate::___9600);
    comm.SetDataBits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopBits(TStopBits::_1);
    // The same component opens at once with settings the line takes, so the six refusals before
    // must have released whatever they had acquired.
    EXPECT_TRUE(comm.OpenPort()) << "a refused open leaves the port free";
}

// Also whether waiting may mend it: only a device that is not there (yet) may come.
TEST_F(CommComponentTest, OpenErrorsSayWhy) {
    struct Case {
        const char* Name;
        QString Device;
        TCommPort Port;
        QString Error;
        PortAbsence Absence;
    };
    const QString plainFile = dir.File(QStringLiteral("plain"));
    WriteFile(plainFile, "not a port");
    const QString missing = dir.File(QStringLiteral("nothing-here"));
    const QString dangling = dir.File(QStringLiteral("usb-adapter-by-id"));
    // The link's target is never created. The link itself exists, yet the open must count as a
    // missing device, as for an adapter that is unplugged.
    ASSERT_TRUE(QFile::link(dir.File(QStringLiteral("ttyUSB9")), dangling));
    // The error number fixes the cause expected in each row. The unset port shares ENOENT with the
    // missing device but not its absence: no device can turn up for a port that has no path.
    const Case cases[] = {
        {"missing device", missing, TCommPort::Com1, PortOpenFailureText(missing, ENOENT),
         PortAbsence::Missing},
        {"link to a device that is not there", dangling, TCommPort::Com1,
         PortOpenFailureText(dangling, ENOENT), PortAbsence::Missing},
        {"regular file", plainFile, TCommPort::Com1, PortOpenFailureText(plainFile, ENOTTY),
         PortAbsence::None},
        {"folder", dir.Path(), TCommPort::Com1, PortOpenFailureText(dir.Path(), EISDIR),
         PortAbsence::None},
        {"device that is no terminal", QStringLiteral("/dev/null"), TCommPort::Com1,
         PortOpenFailureText(QStringLiteral("/dev/null"), ENOTTY), PortAbsence::None},
        {"unset port", terminal.SlavePath(), TCommPort(255), PortOpenFailureText({}, ENOENT),
         PortAbsence::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MapCom1(c.Device);
        comm.SetCommPort(c.Port);
        // A value no case expects, so an open that leaves the absence unset cannot pass by luck.
        PortAbsence absence = PortAbsence(255);
        EXPECT_EQ(OpenError(&absence), c.Error);
        EXPECT_EQ(absence, c.Absence);
        // The first line stays the one users and scripts know.
        EXPECT_TRUE(c.Error.startsWith(QStringLiteral("Error opening com port")) ||
                    c.Error.startsWith(QStringLiteral("File handle is not a comm handle. ")))
            << c.Error.toStdString();
        EXPECT_FALSE(comm.IsOpen());
    }
    // Trying to open an ordinary file as a port must neither truncate it nor write to it.
    EXPECT_EQ(ReadFile(plainFile), "not a port");
}

TEST_F(CommComponentTest, OnlyOneOpenAtATimeAlsoForRoot) {
    ASSERT_TRUE(comm.OpenPort());
    // Refused by the component itself, with a text of its own, before the question of who else
    // holds the device comes up.
    EXPECT_EQ(OpenError(), QStringLiteral("Already have a comm file open"));
    TKestComm32 second(devices);
    second.SetDataBits(TDataBits::_8);
    try {
        second.OpenPort();
        ADD_FAILURE() << "a second open went through";
    } catch (const ECommsError& error) {
        // TIOCEXCL does not hold back root, so the refusal is expected with EWOULDBLOCK, the error
        // a non-blocking flock gives when another descriptor has the lock.
        EXPECT_EQ(error.Message(), PortOpenFailureText(terminal.SlavePath(), EWOULDBLOCK));
        EXPECT_EQ(error.Absence(), PortAbsence::Busy) << "it may be let go";
    }
    // The refused attempt must not have disturbed the first component's settings or reading.
    ASSERT_TRUE(terminal.Write("still open"));
    EXPECT_TRUE(WaitForReceived("still open"));
    comm.ClosePort();
    EXPECT_TRUE(second.OpenPort()) << "free again once the first has closed it";
}

TEST_F(CommComponentTest, LineErrorsArriveAsReportsAndReceptionGoesOn) {
    ASSERT_TRUE(comm.OpenPort());
    // Raised before the byte is written, so the count is already there when the byte arrives and
    // the report comes ahead of it.
    counters.Add(&LineErrorCounts::Frame);
    terminal.Write("1");
    // Looks at the end only, since the report's text is in Received too. The reports end in 8, 6
    // and 24, so none of them can satisfy a wait for "1", "2" or "3".
    ASSERT_TRUE(WaitUntil([&] { return Received().endsWith("1"); }));
    counters.Add(&LineErrorCounts::Overrun);
    counters.Add(&LineErrorCounts::Parity);
    terminal.Write("2");
    ASSERT_TRUE(WaitUntil([&] { return Received().endsWith("2"); }));
    counters.Add(&LineErrorCounts::Frame);
    counters.Add(&LineErrorCounts::Break);
    terminal.Write("3");
    ASSERT_TRUE(WaitUntil([&] { return Received().endsWith("3"); }));

    const auto report = [](const char* text) { return Chunk{text, TChunkEnd::Report}; };
    // Each report covers only what was added since the one before. The masks are sums of bits: 2
    // and 4 make 6 for overrun and parity, 8 and 16 make 24 for frame and break. The frame total
    // is 2 by then, but its bit counts once.
    EXPECT_EQ(chunks, (std::vector<Chunk>{
                          report("Comm Event: CE_FRAME, EvtMask = 8"),
                          {"1", TChunkEnd::Quiet},
                          report("Comm Event: CE_OVERRUN and CE_RXPARITY, EvtMask = 6"),
                          {"2", TChunkEnd::Quiet},
                          report("Comm Event: CE_FRAME and EV_ERR Unknown EvtMask, EvtMask = 24"),
                          {"3", TChunkEnd::Quiet}}));
}

TEST_F(CommComponentTest, ADeviceThatGoesAwayHandsOverItsBytesAndAsksForAHangup) {
    // The reader asks its clock at the read that brings a chunk's first byte: from then on the
    // bytes are its own, which a hang-up no longer throws away with the driver's.
    SteppingClock clock;
    const std::unique_ptr<TKestComm32> dated = DatedComm(clock);
    int hangups = 0;
    dated->SetOnRequestHangup([&] { ++hangups; });
    ASSERT_TRUE(dated->OpenPort());
    terminal.Write("last words");
    ASSERT_TRUE(HoldUntil([&] { return clock.Asked() >= 1; })); // taken in, not yet quiet
    terminal.Close();
    EXPECT_TRUE(WaitUntil([&] { return hangups > 0; }));
    // Checked once the hang-up has been asked for: the bytes must have been delivered by that
    // time, because the owner may close the port in answer to it.
    EXPECT_EQ(chunks, (std::vector<Chunk>{{"last words", TChunkEnd::Quiet}}));
    EXPECT_TRUE(dated->IsOpen()) << "only the owner closes it";
    dated->ClosePort();
}

TEST_F(CommComponentTest, DataReadJustBeforeTheCloseArrivesAfterIt) {
    // A mailbox of one byte: the full chunk goes in, and the reader then waits there with the
    // line's last bytes at its quiet, everything read and handed over while the loop that
    // delivers has not run.
    TKestComm32 bounded(devices, 1);
    bounded.SetDataBits(TDataBits::_8);
    bounded.SetOnReceiveData(
        [&](const void* buffer, std::uint16_t length, TChunkEnd end, std::int64_t) {
            chunks.push_back({QByteArray(static_cast<const char*>(buffer), length), end});
        });
    ASSERT_TRUE(bounded.OpenPort());
    // One full buffer and four bytes more, which gives a full chunk to fill the mailbox and a
    // second chunk that finds no room.
    const QByteArray late = QByteArray(TReadThread::ReadBufferSize, 'l') + "late";
    ASSERT_TRUE(terminal.Write(late));
    // HoldUntil is essential here: a wait that delivered would empty the mailbox and free the
    // reader.
    ASSERT_TRUE(HoldUntil([&] { return bounded.ReaderWaits(); }));
    // The close has to release a reader that is waiting for room, or it would never return. It
    // must not run the callback itself either, so chunks is still empty afterwards.
    bounded.ClosePort();
    EXPECT_TRUE(chunks.empty());
    EXPECT_TRUE(WaitForReceived(late));
}

} // namespace
} // namespace ostrel::test

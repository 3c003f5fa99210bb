#include "engine/engine.h"
#include "fakes/fake_engine_view.h"
#include "fakes/faulty_file_system.h"
#include "fakes/manual_clock.h"
#include "ports/serial_device.h"
#include "serial/chunk_mailbox.h"
#include "serial/kest_comm32.h"
#include "serial/read_thread.h"
#include "settings/settings.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

// Records of 80 bytes, each numbered, so that a byte out of place shows.
QByteArray Records(int count) {
    QByteArray records;
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(1000000 + i);
        records += number + QByteArray(78 - number.size(), char('a' + i % 26)) + "\r\n";
    }
    return records;
}

// Writes into the terminal from a thread of its own until everything is written or it is
// stopped; a terminal whose slave has gone counts as the end.
class Feeder {
public:
    Feeder(const PseudoTerminal& terminal, QByteArray bytes)
        : FBytes(std::move(bytes)), FThread([this, &terminal](const std::stop_token& stop) {
              qsizetype at = 0;
              while (at < FBytes.size() && !stop.stop_requested()) {
                  const ssize_t n = ::write(terminal.MasterDescriptor(), FBytes.constData() + at,
                                            size_t(FBytes.size() - at));
                  if (n > 0) {
                      at += n;
                      continue;
                  }
                  if (n < 0 && errno != EAGAIN && errno != EINTR)
                      break;
                  pollfd waiting{terminal.MasterDescriptor(), POLLOUT, 0};
                  ::poll(&waiting, 1, 10);
              }
              FWritten = at;
              FDone = true;
          }) {}
    void Stop() {
        FThread.request_stop();
        FThread.join();
    }
    bool Done() const { return FDone; }
    qsizetype Written() const { return FWritten; }

private:
    QByteArray FBytes;
    std::atomic<qsizetype> FWritten = 0;
    std::atomic<bool> FDone = false;
    std::jthread FThread; // last: it uses the members above
};

TEST(ChunkMailboxTest, APosterWaitsAtTheBoundGoesOnWhenTakenAndNeverWaitsOnceReleased) {
    ChunkMailbox mailbox(nullptr, 4096);
    std::atomic<int> posted = 0;
    std::thread poster([&] {
        for (int i = 0; i < 12; ++i) {
            mailbox.Post({ReaderNews::Chunk, QByteArray(1024, char('a' + i)), TChunkEnd::Full});
            ++posted;
        }
    });
    QByteArray taken;
    const auto take = [&] {
        for (const ReaderNews& news : mailbox.TakeAll())
            taken += news.Bytes;
    };
    ASSERT_TRUE(HoldUntil([&] { return mailbox.PosterWaits(); }));
    EXPECT_EQ(posted, 4); // the bound reached, the fifth waits
    take();
    ASSERT_TRUE(HoldUntil([&] { return mailbox.PosterWaits() && posted == 8; }));
    // A stop: the rest goes in past the bound, for the receiver to take after the poster ends.
    mailbox.Release();
    poster.join();
    take();
    QByteArray expected;
    for (int i = 0; i < 12; ++i)
        expected += QByteArray(1024, char('a' + i));
    EXPECT_EQ(taken, expected);
}

// The news of one read go over with one wake-up; a poster that the bound stops wakes the
// receiver itself, or both would wait for ever.
// The buffers a flood's chunks came in are filled again, emptied and with their room; what
// waits for the poster stays bounded, whatever a delivery gives back.
TEST(ChunkMailboxTest, SpentBuffersComeBackEmptyWithTheirRoomAndBounded) {
    ChunkMailbox mailbox(nullptr);
    std::vector<QByteArray> spent;
    for (std::size_t i = 0; i < ChunkMailbox::MaxSpares + 10; ++i)
        spent.push_back(QByteArray(2048, 'x'));
    mailbox.GiveBack(spent);
    EXPECT_TRUE(spent.empty());
    std::vector<QByteArray> spares;
    mailbox.TakeSpares(spares);
    ASSERT_EQ(spares.size(), ChunkMailbox::MaxSpares);
    for (const QByteArray& bytes : spares) {
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_GE(bytes.capacity(), 2048);
    }
    std::vector<QByteArray> none;
    mailbox.TakeSpares(none);
    EXPECT_TRUE(none.empty());
}

TEST(ChunkMailboxTest, QueuedNewsWakeTheReceiverAtWakeOnceOrWhenTheBoundStopsThePoster) {
    int wakes = 0;
    QByteArray taken;
    std::unique_ptr<ChunkMailbox> mailbox;
    mailbox = std::make_unique<ChunkMailbox>(
        [&] {
            ++wakes;
            for (const ReaderNews& news : mailbox->TakeAll())
                taken += news.Bytes;
        },
        4096);
    const auto news = [](char c) {
        return ReaderNews{ReaderNews::Chunk, QByteArray(1024, c), TChunkEnd::Full};
    };
    mailbox->Queue(news('a'));
    mailbox->Queue(news('b'));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(wakes, 0);
    mailbox->Wake();
    mailbox->Wake();
    ASSERT_TRUE(WaitUntil([&] { return !taken.isEmpty(); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(taken, QByteArray(1024, 'a') + QByteArray(1024, 'b'));
    // Nothing waiting: no wake-up.
    mailbox->Wake();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(wakes, 1);

    taken.clear();
    std::atomic<bool> queued = false;
    std::thread poster([&] {
        for (int i = 0; i < 12; ++i)
            mailbox->Queue(news(char('c' + i)));
        queued = true;
    });
    // A poster left waiting by a failure is let go, not left behind.
    const auto joined = qScopeGuard([&] {
        mailbox->Release();
        poster.join();
    });
    ASSERT_TRUE(WaitUntil([&] { return queued.load(); }));
    mailbox->Wake();
    ASSERT_TRUE(WaitUntil([&] { return taken.size() == 12 * 1024; }));
    QByteArray expected;
    for (int i = 0; i < 12; ++i)
        expected += QByteArray(1024, char('c' + i));
    EXPECT_EQ(taken, expected);
}

// The real component over a pseudo-terminal, with a small bound.
class ReceiveFloodTest : public ::testing::Test {
protected:
    static constexpr qsizetype Bound = 64 * 1024;

    ReceiveFloodTest() {
        LinuxSerialDevices::Devices paths = DefaultSettings({}).Devices;
        paths[0] = terminal.SlavePath();
        devices.SetDevices(paths);
    }

    QByteArray Log() const {
        return ReadFile(dir.File(QStringLiteral("LogFiles/ATS_20040305.log")));
    }

    TempDir dir;
    PseudoTerminal terminal;
    ManualClock clock;
    FaultyFileSystem files;
    LinuxSerialDevices devices{DefaultSettings({}).Devices};
    FakeEngineView view;
};

TEST_F(ReceiveFloodTest, ChunksThatPiledUpReachTheLogInOrderInFewAppends) {
    EngineEnvironment environment;
    environment.Log = DefaultSettings(dir.Path() + u'/').Log;
    environment.Clock = &clock;
    environment.Files = &files;
    environment.CreatePort = [this] { return std::make_unique<TKestComm32>(devices); };
    TCEngine engine(environment);
    engine.SetView(&view);
    engine.ChangeState(TRecordCommand::rcStart);
    ASSERT_EQ(engine.State(), TRecordState::rsStarted);

    // 128 records: whole chunks of 2048 bytes, each record continued across their cuts.
    const QByteArray records = Records(128 * 40);
    Feeder feeder(terminal, records);
    // The main loop is held while the reader takes nearly everything in.
    ASSERT_TRUE(HoldUntil([&] { return feeder.Done(); }));
    ASSERT_EQ(feeder.Written(), records.size());
    ASSERT_TRUE(WaitUntil([&] { return Log().size() >= records.size(); }));
    EXPECT_EQ(Log(), records);
    const qsizetype chunks = records.size() / 2048;
    EXPECT_LT(files.AppendCount, chunks / 4) << "one append per delivery, not per chunk";
    // The memo got every line too, as one line continued chunk after chunk.
    QByteArray shown;
    for (const QByteArray& line : view.Memo)
        shown += line;
    EXPECT_EQ(shown, records.chopped(2));
    engine.ChangeState(TRecordCommand::rcStop);
    EXPECT_EQ(Log(), records);
}

TEST_F(ReceiveFloodTest, TheReaderWaitsAtTheBoundAndResumesAndAStopWhileItWaitsKeepsWhatItRead) {
    TKestComm32 comm(devices, Bound);
    comm.SetBaudRate(TBaudRate::_115200);
    comm.SetDataBits(TDataBits::_8);
    QByteArray received;
    comm.SetOnReceiveData([&](const void* buffer, std::uint16_t length, TChunkEnd, std::int64_t) {
        received.append(static_cast<const char*>(buffer), length);
    });
    ASSERT_TRUE(comm.OpenPort());

    // Far more than the bound and the terminal's queue hold together.
    const QByteArray records = Records(20000);
    Feeder feeder(terminal, records);
    ASSERT_TRUE(HoldUntil([&] { return comm.ReaderWaits(); }));
    EXPECT_TRUE(received.isEmpty());
    EXPECT_FALSE(feeder.Done()) << "the rest stays with the terminal";
    // Taken, the reader goes on; the flood arrives whole and in order.
    ASSERT_TRUE(WaitUntil([&] { return received.size() >= records.size(); }));
    EXPECT_EQ(received, records);

    // Again at the bound, then a stop: it neither hangs nor drops what was read.
    Feeder second(terminal, records);
    ASSERT_TRUE(HoldUntil([&] { return comm.ReaderWaits(); }));
    received.clear();
    comm.ClosePort();
    comm.DeliverPending();
    second.Stop();
    EXPECT_GE(received.size(), Bound);
    EXPECT_EQ(received, records.left(received.size()));
}

// A window slower than the flood: each delivery takes a bounded part of what waits, so the
// owner holds that much text at a time, not the whole bound; the rest follows in order, and
// a stop's DeliverPending still hands over everything that waited.
TEST_F(ReceiveFloodTest, DeliveriesTakeABoundedPartAndAStopStillGetsEverything) {
    constexpr qsizetype bound = 4 * TKestComm32::DeliveryBytes;
    TKestComm32 comm(devices, bound);
    comm.SetBaudRate(TBaudRate::_115200);
    comm.SetDataBits(TDataBits::_8);
    QByteArray received;
    qsizetype delivered = 0;
    qsizetype largest = 0;
    comm.SetOnDelivery([&](TDelivery phase) {
        if (phase == TDelivery::Begins)
            delivered = 0;
        else
            largest = std::max(largest, delivered);
    });
    comm.SetOnReceiveData([&](const void* buffer, std::uint16_t length, TChunkEnd, std::int64_t) {
        received.append(static_cast<const char*>(buffer), length);
        delivered += length;
    });
    ASSERT_TRUE(comm.OpenPort());
    EXPECT_EQ(comm.OpenedDevice(), terminal.SlavePath());

    const QByteArray records = Records(int(2 * bound / 80));
    Feeder feeder(terminal, records);
    ASSERT_TRUE(HoldUntil([&] { return comm.ReaderWaits(); }));
    ASSERT_TRUE(WaitUntil([&] { return received.size() >= records.size(); }));
    EXPECT_EQ(received, records);
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, TKestComm32::DeliveryBytes + TReadThread::ReadBufferSize);

    Feeder second(terminal, records);
    ASSERT_TRUE(HoldUntil([&] { return comm.ReaderWaits(); }));
    received.clear();
    comm.ClosePort();
    EXPECT_TRUE(comm.OpenedDevice().isEmpty());
    comm.DeliverPending();
    second.Stop();
    EXPECT_GE(received.size(), bound) << "all that waited, in several deliveries";
    EXPECT_EQ(received, records.left(received.size()));
}

} // namespace
} // namespace ostrel::test

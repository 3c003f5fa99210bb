#include "fakes/recording_window.h"
#include "fakes/scripted_comm_device.h"
#include "serial/debug_log.h"
#include "serial/read_thread.h"
#include "serial/write_thread.h"
#include "support/temp_dir.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <chrono>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using Step = ScriptedCommDevice::Step;

TEST(CommEventReport, NamesTheFlagsInOrder) {
    struct Case {
        std::uint32_t Flags;
        const char* Report;
    };
    const Case cases[] = {
        {CE_FRAME, "Comm Event: CE_FRAME, EvtMask = 8"},
        {CE_OVERRUN | CE_RXPARITY, "Comm Event: CE_OVERRUN and CE_RXPARITY, EvtMask = 6"},
        {CE_FRAME | CE_BREAK, "Comm Event: CE_FRAME and EV_ERR Unknown EvtMask, EvtMask = 24"},
        {0, "Comm Event: NULL Error, EvtMask = 0"},
        {CE_RXOVER, "Comm Event: EV_ERR Unknown EvtMask, EvtMask = 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommEventReport(c.Flags), QByteArray(c.Report));
}

class ReadThreadTest : public ::testing::Test {
protected:
    // Runs the reader over the script; a thread that does not end on its own is stopped.
    std::vector<RecordingWindow::Posted> Run(std::deque<Step> script, bool stopFirst = false) {
        device.Script = std::move(script);
        if (stopFirst)
            stop->Set();
        TReadThread reader(device, *stop, window);
        reader.Start(TWorkerThread::Priority::Highest);
        EndedByItself = reader.WaitFor(300ms);
        stop->Set();
        EXPECT_TRUE(reader.WaitFor(5s));
        return window.Taken();
    }

    static std::vector<std::uint32_t> Messages(const std::vector<RecordingWindow::Posted>& posted) {
        std::vector<std::uint32_t> messages;
        for (const auto& p : posted)
            messages.push_back(p.Msg);
        return messages;
    }

    ScriptedCommDevice device;
    std::unique_ptr<ManualResetEvent> stop = ManualResetEvent::Create();
    RecordingWindow window;
    bool EndedByItself = false;
};

TEST_F(ReadThreadTest, EachReadBecomesATerminatedDataBlockAndLineErrorsTravelAmongThem) {
    const auto posted = Run({
        {Step::Data, QByteArray("ab\0c", 4)},
        {Step::LineError, {}, 0, CE_FRAME},
        {Step::Data, "after the error"},
    });
    ASSERT_EQ(Messages(posted),
              (std::vector<std::uint32_t>{WM_COMM_DATA, WM_COMM_DATA, WM_COMM_DATA}));
    EXPECT_EQ(posted[0].Data, QByteArray("ab\0c", 4));
    EXPECT_EQ(posted[1].Data, "Comm Event: CE_FRAME, EvtMask = 8");
    EXPECT_EQ(posted[2].Data, "after the error");
    for (const auto& p : posted)
        EXPECT_TRUE(p.Terminated);
    EXPECT_FALSE(EndedByItself) << "a line error does not end the reader";
}

TEST_F(ReadThreadTest, FailuresEndTheThreadWithAHangupRequest) {
    struct Case {
        const char* Name;
        std::deque<Step> Script;
        bool StopFirst;
        std::vector<std::uint32_t> Expected;
    };
    const std::vector<Case> cases = {
        {"a read of no bytes", {{Step::Data, ""}}, false, {WM_COMM_HANGUP}},
        {"the device went away",
         {{Step::Data, "x"}, {Step::ReadFails, {}, EIO}},
         false,
         {WM_COMM_DATA, WM_COMM_HANGUP}},
        // The failing read posts its own request before the thread's.
        {"an unexpected read error",
         {{Step::ReadFails, {}, EPROTO}},
         false,
         {WM_COMM_HANGUP, WM_COMM_HANGUP}},
        {"stopped before the first wait", {}, true, {WM_COMM_HANGUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScriptedCommDevice fresh;
        RecordingWindow freshWindow;
        auto freshStop = ManualResetEvent::Create();
        fresh.Script = c.Script;
        if (c.StopFirst)
            freshStop->Set();
        TReadThread reader(fresh, *freshStop, freshWindow);
        reader.Start(TWorkerThread::Priority::Highest);
        EXPECT_TRUE(reader.WaitFor(5s)) << "the thread ends by itself";
        EXPECT_EQ(Messages(freshWindow.Taken()), c.Expected);
        freshStop->Set();
    }
}

TEST_F(ReadThreadTest, AStopEndsTheThreadQuietlyAndTellsTheDebugger) {
    static std::mutex lock;
    static QStringList debugger;
    QLoggingCategory::setFilterRules(QStringLiteral("ostrel.debugger.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            const std::lock_guard guard(lock);
            debugger << text;
        });

    const auto posted = Run({{Step::Data, "only"}});

    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(Messages(posted), (std::vector<std::uint32_t>{WM_COMM_DATA}));
    EXPECT_FALSE(EndedByItself);
    const std::lock_guard guard(lock);
    EXPECT_EQ(debugger, QStringList{QStringLiteral("Time to Exit")});
}

class WriteThreadTest : public ::testing::Test {
protected:
    void Post(const QByteArray& bytes, TWriteThread& writer) {
        LocalBlock block = LocalAlloc(std::size_t(bytes.size()) + 1);
        std::memcpy(block.get(), bytes.constData(), std::size_t(bytes.size()));
        ASSERT_TRUE(writer.Queue().Post(WM_COMM_WRITE, std::uintptr_t(bytes.size()),
                                        ReleaseIntoMessage(std::move(block))));
    }

    // Waits until the device holds `expected` or the deadline passes.
    bool WaitForWritten(const QByteArray& expected) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (device.Written() != expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return device.Written() == expected;
    }

    ScriptedCommDevice device;
    std::unique_ptr<ManualResetEvent> stop = ManualResetEvent::Create();
    RecordingWindow window;
};

TEST_F(WriteThreadTest, WritesRequestsCompletelyAndInOrder) {
    device.MaxPerWrite = 3; // each request needs a pending write for its rest
    TWriteThread writer(device, *stop, window);
    writer.Start(TWorkerThread::Priority::AboveNormal);
    Post("hello, ", writer);
    Post("", writer);
    writer.Queue().Post(42, 0, 0); // not a request: reported and ignored
    Post("world", writer);
    EXPECT_TRUE(WaitForWritten("hello, world"));
    stop->Set();
    EXPECT_TRUE(writer.WaitFor(5s));
    EXPECT_TRUE(window.Taken().empty());
}

TEST_F(WriteThreadTest, ARequestTakenAfterTheStopIsReleasedUnwritten) {
    TWriteThread writer(device, *stop, window);
    stop->Set();
    Post("never written", writer);
    writer.Start(TWorkerThread::Priority::AboveNormal);
    EXPECT_TRUE(writer.WaitFor(5s));
    Post("queued after the end", writer); // released with the queue
    EXPECT_EQ(device.Written(), QByteArray());
    EXPECT_TRUE(window.Taken().empty());
}

TEST_F(WriteThreadTest, AFailedWriteEndsTheThread) {
    struct Case {
        int Error;
        bool Hangup;
    };
    for (const Case c : {Case{EPROTO, true}, Case{EIO, false}}) {
        ScriptedCommDevice failing;
        failing.WriteError = c.Error;
        RecordingWindow failingWindow;
        auto failingStop = ManualResetEvent::Create();
        TWriteThread writer(failing, *failingStop, failingWindow);
        writer.Start(TWorkerThread::Priority::AboveNormal);
        Post("x", writer);
        EXPECT_TRUE(writer.WaitFor(5s)) << c.Error;
        EXPECT_EQ(failingWindow.Taken().size(), c.Hangup ? 1u : 0u) << c.Error;
        failingStop->Set();
    }
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

TEST(DebugLog, OffUntilNamedThenWholeLinesFromEveryThread) {
    TempDir dir;
    const QString file = dir.File(QStringLiteral("debug.txt"));
    DebugLine(QStringLiteral("discarded"));
    SetDebugFileName(file);
    std::vector<std::thread> writers;
    for (int thread = 0; thread < 3; ++thread) {
        writers.emplace_back([thread] {
            for (int i = 0; i < 200; ++i)
                DebugLine(
                    QStringLiteral("thread %1 line %2 with some length to it").arg(thread).arg(i));
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    DebugSystemError(ENOENT, "Unable to open: ");
    SetDebugFileName(QString());
    DebugLine(QStringLiteral("discarded again"));

    const QList<QByteArray> lines = ReadFile(file).split('\n');
    ASSERT_EQ(lines.size(), 3 * 200 + 2); // the last is the empty rest after the final break
    for (qsizetype i = 0; i < 600; ++i)
        EXPECT_TRUE(lines[i].startsWith("thread ") && lines[i].endsWith(" with some length to it"))
            << lines[i].toStdString();
    EXPECT_EQ(lines[600], "Unable to open: GetLastError returned: \"No such file or directory\"");
}

} // namespace
} // namespace ostrel::test

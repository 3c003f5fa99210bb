/*
 * Takes a ServiceStatusView through a working day and reads what a service manager would receive
 * on its notify socket. The view passes what it is told to an inner view and builds one status
 * line from the destination, the day's line count and the troubles in force. Nothing is sent until
 * Ready(), whose message carries READY=1 together with the first status.
 */
#include "app/service_status.h"
#include "desktop/service_notifier.h"
#include "fakes/fake_engine_view.h"
#include "fakes/manual_clock.h"
#include "support/environment_variable.h"
#include "support/notify_socket.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The status a manager gets as the day goes on, with the view behind it still told all.
TEST(ServiceStatusTest, FollowsTheDayThePortAndTheLog) {
    TempDir dir;
    NotifySocket socket(dir.File(QStringLiteral("notify")));
    ASSERT_TRUE(socket.IsOpen());
    EnvironmentVariable notify("NOTIFY_SOCKET", socket.Path().toUtf8());
    const ServiceNotifier notifier;
    // One minute added later gives 23:59:07, still the same date; the test makes the change of day
    // itself, with a new file name and empty figures.
    ManualClock clock(QDateTime(QDate(2026, 12, 22), QTime(23, 58, 7)));
    FakeEngineView inner;
    ServiceStatusView view(inner, notifier, clock);
    // Captured by reference below, so assigning a new name later changes what the callback returns
    // for the next status.
    QString file = QStringLiteral("ATS_20261222.log");
    view.SetWhere([&file] { return QStringLiteral("/dev/ttyUSB0 → /var/log/ostrel/") + file; });
    const auto status = [&socket] {
        return socket.Messages().isEmpty() ? QString() : socket.Messages().last();
    };

    view.ShowRecordState(TRecordState::rsStarted, false);
    view.ShowLogFileName(file);
    EXPECT_EQ(status(), QString()) << "nothing before ready";
    view.Ready();
    EXPECT_EQ(status(), QStringLiteral("READY=1\nSTATUS=/dev/ttyUSB0 → /var/log/ostrel/"
                                       "ATS_20261222.log; строк сегодня: 0"));
    // A chunk of a burst: one memo line, two records; the count is the engine's.
    view.AddMemoLine("one\r\ntwo");
    view.ContinueMemoLine(" more");
    // The count in the status comes from these figures and not from the memo calls: one memo line
    // was added, yet the status says 2.
    TDayFigures figures;
    figures.LinesToday = 2;
    view.ShowDayFigures(figures);
    view.ShowRecordState(TRecordState::rsStarted, true);
    EXPECT_EQ(status(),
              QStringLiteral("STATUS=/dev/ttyUSB0 → /var/log/ostrel/ATS_20261222.log; "
                             "строк сегодня: 2; нет связи с портом с 22.12.2026 23:58:07"));
    clock.AddSeconds(60);
    // A repeated loss keeps the time of the first, 23:58:07, although the clock now stands a
    // minute later.
    view.ShowRecordState(TRecordState::rsStarted, true);
    EXPECT_TRUE(status().endsWith(QStringLiteral("с 22.12.2026 23:58:07"))) << "the first loss";

    view.ShowRecordState(TRecordState::rsStarted, false);
    // The failure is told before the silence but comes after it in the status, so the order of the
    // parts is fixed and does not follow the calls.
    view.ShowLogWriteFailure(QStringLiteral("Нет места на диске"));
    view.ShowLineSilentSince(clock.Now());
    EXPECT_EQ(status(), QStringLiteral("STATUS=/dev/ttyUSB0 → /var/log/ostrel/ATS_20261222.log; "
                                       "строк сегодня: 2; линия молчит с 22.12.2026 23:59:07; "
                                       "Нет места на диске"));
    // An empty optional and an empty string each take their part out of the status again.
    view.ShowLineSilentSince(std::nullopt);
    view.ShowLogWriteFailure(QString());

    file = QStringLiteral("ATS_20261223.log");
    view.ShowDayFigures(TDayFigures{});
    view.ShowLogFileName(file);
    EXPECT_EQ(status(), QStringLiteral("STATUS=/dev/ttyUSB0 → /var/log/ostrel/ATS_20261223.log; "
                                       "строк сегодня: 0"));
    // A pause and a stop are said in place of where the lines go.
    view.ShowRecordState(TRecordState::rsPaused, false);
    EXPECT_EQ(status(), QStringLiteral("STATUS=Процесс приостановлен; строк сегодня: 0"));
    view.ShowRecordState(TRecordState::rsStopped, false);
    EXPECT_EQ(status(), QStringLiteral("STATUS=Процесс остановлен; строк сегодня: 0"));
    view.Stopping();
    EXPECT_EQ(status(), QStringLiteral("STOPPING=1"));

    // The continuation was joined to the line before it, so the inner view holds one entry and not
    // two.
    EXPECT_EQ(inner.Memo, (std::vector<QByteArray>{"one\r\ntwo more"}));
    EXPECT_EQ(inner.Figures, TDayFigures{});
    EXPECT_EQ(inner.LogFileName, file);
    EXPECT_TRUE(inner.PortLost == false && inner.WriteFailure.isEmpty());
}

} // namespace
} // namespace ostrel::test

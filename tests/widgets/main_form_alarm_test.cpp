/*
 * Checks how the main window tells of a silent line and of a signal command that cannot start:
 * through the status panel, hints, tray icon and tray messages, with no error box. The tests move
 * the fixture's clock by hand and then call the engine's ticks themselves, in that order, instead
 * of waiting.
 */
#include "controls/image_list.h"
#include "controls/zor_tray.h"
#include "forms/state_words.h"
#include "ini/ini_file.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

using namespace ostrel;
using namespace ostrel::test;

class MainFormAlarmTest : public QObject {
    Q_OBJECT

private slots:
    void silentLineIsShownNotifiedOnceAndEndsWithData();
    void commandFailureGoesToTheHintWithoutABox();
};

void MainFormAlarmTest::silentLineIsShownNotifiedOnceAndEndsWithData() {
    Fixture f;
    // Written before Open, so that the dialog finds the value and passes it to the engine.
    TIniFile(f.SettingsFile())
        .WriteString(QStringLiteral("Signals"), QStringLiteral("edtSilenceMinutes_Text"),
                     QStringLiteral("10"));
    f.Open(Fixture::Setup::Dialog);
    QCOMPARE(f.engine->GetSignalSettings().SilenceMinutes, 10); // the dialog applied it
    Activate(*f.main, QStringLiteral("btnStart"));
    const qint64 startedIcon =
        f.main->imgStateTray->Icon(TrayIconOfState(TRecordState::rsStarted)).cacheKey();
    QCOMPARE(f.tray.LastIconKey(), startedIcon);

    // 600 seconds are exactly the 10 minutes set: the warning is due on reaching the limit.
    f.clock.AddSeconds(600);
    f.engine->SilenceTimerTick();
    QCOMPARE(f.Panel(0), QStringLiteral("Нет данных с 14:05:09"));
    QCOMPARE(f.main->TrayIcon->Hint(), QStringLiteral("Нет данных с 05.03.2004 14:05:09"));
    QVERIFY(f.main->TrayIcon->WarningMark());
    QVERIFY(f.tray.LastIconKey() != startedIcon);
    MoveOver(*f.main->StatusBar, 60);
    QVERIFY2(f.main->StatusBar->Hint().split(u'\n').contains(
                 QStringLiteral("Нет данных с 05.03.2004 14:05:09")),
             qPrintable(f.main->StatusBar->Hint()));
    // The silence is now twice the limit, yet there is still a single message.
    f.clock.AddSeconds(600);
    f.engine->SilenceTimerTick();
    QCOMPARE(f.tray.Messages(), QStringList{"! Ostrel\nНет данных с 05.03.2004 14:05:09"});

    // A lost port says more in the panel; the mark stays, the silence goes on.
    f.port->RequestHangup();
    QCOMPARE(f.Panel(0), PortLostText());
    QVERIFY(f.main->TrayIcon->WarningMark());
    // The port is back but no data has come, so the silence text returns with its first start
    // time.
    f.engine->ReconnectTimerTick();
    QCOMPARE(f.Panel(0), QStringLiteral("Нет данных с 14:05:09"));

    // 600 + 600 + 5 = 1205 seconds, worded below as 20 min 5 s: losing the port did not restart
    // the count.
    f.clock.AddSeconds(5);
    f.port->Deliver("back");
    QCOMPARE(f.Panel(0), StateText(TRecordState::rsStarted));
    QCOMPARE(f.main->TrayIcon->Hint(), StateText(TRecordState::rsStarted));
    QVERIFY(!f.main->TrayIcon->WarningMark());
    QCOMPARE(f.tray.LastIconKey(), startedIcon);
    QCOMPARE(f.tray.Messages(),
             (QStringList{"! Ostrel\nНет данных с 05.03.2004 14:05:09",
                          "Ostrel\nДанные снова поступают, тишина длилась 20 мин 5 с"}));
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void MainFormAlarmTest::commandFailureGoesToTheHintWithoutABox() {
    Fixture f;
    f.engine->SetSignalSettings({1, QStringLiteral("/nonexistent/page-me"), false});
    Activate(*f.main, QStringLiteral("btnStart"));
    f.clock.AddSeconds(60);
    f.engine->SilenceTimerTick();
    // Moves the mouse on each call to have the hint set again, so the waiting check below can see
    // a failure that is reported after the tick.
    const auto hint = [&f] {
        MoveOver(*f.main->StatusBar, 60);
        return f.main->StatusBar->Hint();
    };
    OSTREL_TRY_VERIFY(hint().contains(QStringLiteral("Команда сигнала \"/nonexistent/page-me\" не "
                                                     "запускается")));
    QVERIFY(f.dialogs.Errors.isEmpty());
    // The failed command leaves the recording running.
    QCOMPARE(f.engine->State(), TRecordState::rsStarted);
}

OSTREL_WIDGET_TEST_MAIN(MainFormAlarmTest)
#include "main_form_alarm_test.moc"

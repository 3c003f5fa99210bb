/*
 * Drives the main window from outside, by button clicks, menu items, tray events and bytes
 * delivered to a fake port, and checks what the window, the tray icon, the engine and the disk
 * show afterwards. A test body builds its own Fixture, which holds the form, the engine, the
 * clock, the file layer and the recorded error dialogs, so tests share no state and can run alone.
 * The usual path is to set up the fake port or settings, show the form, activate controls by
 * object name, then compare. Results that arrive through the event loop are waited for with the
 * OSTREL_TRY macros, while plain comparisons cover what must already hold when the call returns.
 */
#include "controls/memo.h"
#include "controls/popup_menu.h"
#include "controls/zor_tray.h"
#include "forms/main_tool_bar.h"
#include "forms/state_words.h"
#include "ini/ini_file.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The state a control's click leads to, from a state that takes `command`: start from
// stopped, every other command from a started recording.
TRecordState StateAfterCommand(Fixture& f, const std::function<void()>& click,
                               TRecordCommand command) {
    // A stop first gives a known state whatever ran before; the start is then left out for
    // rcStart, which is tested from stopped. For a pause the path is stop, start, click, and the
    // state read is the one the click led to.
    f.engine->ChangeState(TRecordCommand::rcStop);
    if (command != TRecordCommand::rcStart)
        f.engine->ChangeState(TRecordCommand::rcStart);
    click();
    const TRecordState after = f.engine->State();
    // Leaves the engine stopped, so trayMenu can call this several times on one fixture. The state
    // has to be read before this line.
    f.engine->ChangeState(TRecordCommand::rcStop);
    return after;
}

} // namespace

// Qt Test finds its tests through the private slots: a new test must be declared here to run, and
// a slot ending in _data fills the table for the slot of the same name, which then runs once for
// each row with a new fixture.
class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void formAndControls();
    void toolBarButtons_data();
    void toolBarButtons();
    void trayMenu();

    void commands_data();
    void commands();
    void commandsFitTheState_data();
    void commandsFitTheState();
    void pausedPanelCountsWhatIsNotRecorded();
    void startOnMissingPortShowsError();
    void lostPortIsShownInsteadOfTheState();
    void writeFailureShownUntilCleared();
    void engineErrorsWaitForTheEngineAndNeverHoldUpTheClose();

    void positionDefaultAndRoundTrip();
    void closePaths_data();
    void closePaths();
    void failedCopyKeepsWindowOpen();

    void minimise_data();
    void minimise();
    void trayClickRestores();
    void setupFromToolBarAndTray();
};

void MainFormTest::formAndControls() {
    Fixture f;
    TfrmMain& main = *f.main;
    QCOMPARE(main.windowTitle(), QStringLiteral("Ostrel"));
    QCOMPARE(main.size(), QSize(472, 333));
    // Equal minimum and maximum sizes are what make the window fixed, in line with the missing
    // maximize button below.
    QCOMPARE(main.minimumSize(), main.maximumSize());
    QVERIFY(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(main.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!main.windowIcon().isNull());
    QCOMPARE(main.font().pixelSize(), 11);

    // The three parts stack without a gap: the memo starts at 38, ends at 38 + 274 = 312 where the
    // status bar starts, and 312 + 21 = 333 is the height of the window. A change to one height
    // has to be carried through the others.
    QCOMPARE(main.ToolBar->geometry(), QRect(0, 0, 472, 38));
    QCOMPARE(main.Memo->geometry(), QRect(0, 38, 472, 274));
    QCOMPARE(main.StatusBar->geometry(), QRect(0, 312, 472, 21));

    const TMemo& memo = *main.Memo;
    QCOMPARE(QFontInfo(memo.font()).family(), QStringLiteral("Liberation Mono"));
    QVERIFY(memo.font().bold());
    QCOMPARE(memo.font().pixelSize(), 11);
    QCOMPARE(memo.palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(memo.palette().color(QPalette::Text), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    f.Show();
    main.activateWindow();
    // Activation comes back from the window system through the event loop, so the focus is waited
    // for, not compared at once.
    OSTREL_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(main.Memo));

    // The clock's panels stay empty until its first tick.
    QCOMPARE(f.Panel(1), QString());
    QCOMPARE(f.Panel(2), QString());
    QCOMPARE(main.Timer->interval(), 1000);
    // The timer already runs here, but with an interval of 1000 ms the two empty panels above are
    // read before its first tick is due. Slow steps put ahead of them could make them fail.
    QVERIFY(main.Timer->isActive());

    TZorTray& tray = *main.TrayIcon;
    QCOMPARE(tray.StateIcons(), main.imgStateTray);
    QCOMPARE(tray.AnimatedIcons(), main.imgAnimatedTray);
    QCOMPARE(tray.PopupMenu(), main.pmuTray);
    QCOMPARE(tray.IconUsed(), TOIconUsed::iuState);
    QCOMPARE(tray.IconIndex(), 0);
    QVERIFY(!tray.Visible());
    QCOMPARE(main.imgBarMenu->Count(), 13);
}

// Each row is one button, found by object name. "picture" is an index into imgBarMenu, and
// "command" is the number that toolBarButtons casts to TRecordCommand.
void MainFormTest::toolBarButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("command"); // -1: the button gives none
    QTest::addColumn<QString>("hint");

    // Buttons are 74 wide and adjoin within a group, with 8 pixels between groups: 5 + 74 = 79,
    // then 79 + 74 + 8 = 161 for the start button, and 309 + 74 + 8 = 391 for the last one.
    QTest::newRow("save") << "btnSave" << 5 << "Сохранить" << 4 << -1 << "";
    QTest::newRow("setup") << "btnSetup" << 79 << "  Настройки  " << 5 << -1 << "";
    QTest::newRow("start") << "btnStart" << 161 << "Старт" << 2 << 3
                           << "Открыть порт\nи начать запись log-файла";
    QTest::newRow("pause") << "btnPauseResume" << 235 << "Пауза" << 0 << 1
                           << "Приостановить запись log-файла";
    QTest::newRow("stop") << "btnStop" << 309 << "Стоп" << 3 << 0
                          << "Закрыть порт\nи прекратить запись log-файла";
    QTest::newRow("quit") << "btnQuit" << 391 << "Выход" << 6 << -1 << "";
}

void MainFormTest::toolBarButtons() {
    QFETCH(QString, name);
    QFETCH(int, left);
    QFETCH(QString, caption);
    QFETCH(int, picture);
    QFETCH(int, command);
    QFETCH(QString, hint);

    Fixture f;
    auto* button = f.main->ToolBar->findChild<QToolButton*>(name);
    QVERIFY(button);
    // The left values count from the contents rectangle of the bar, not from its outer edge, so a
    // frame or margin shifts all the buttons without changing the table.
    const QPoint inside = f.main->ToolBar->contentsRect().topLeft();
    QCOMPARE(button->geometry(), QRect(inside + QPoint(left, 0), QSize(74, 36)));
    QCOMPARE(button->text(), caption);
    // QIcon has no equality operator. Equal cache keys show that the button holds the very icon of
    // the list, not just one that looks like it.
    QCOMPARE(button->icon().cacheKey(), f.main->imgBarMenu->Icon(picture).cacheKey());
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(button->autoRaise());
    QCOMPARE(button->toolTip(), hint);
    // A button without a command carries -1, which must not reach the cast. For the others the
    // click has to lead to the state TargetState names for that command.
    if (command >= 0)
        QCOMPARE(StateAfterCommand(
                     f, [button] { button->click(); }, TRecordCommand(command)),
                 TargetState(TRecordCommand(command)));
}

// Captions, pictures and commands are parallel lists read by the same index, so an item added to
// the menu needs an entry in all three. An empty caption stands for a separator.
void MainFormTest::trayMenu() {
    Fixture f;
    const TfrmMain& main = *f.main;
    const QStringList captions = {"Настройки...",
                                  "",
                                  "Старт",
                                  "Пауза",
                                  "Стоп",
                                  "",
                                  "Открыть папку log-файлов",
                                  "Открыть log-файл за сегодня",
                                  "",
                                  "Восстановить",
                                  "Свернуть",
                                  "",
                                  "Закрыть"};
    // -2: a picture of its own, not from the bar's list.
    const QList<int> pictures = {5, -1, 2, 0, 3, -1, -2, -2, -1, 10, 11, -1, 12};
    // The same numbers as in toolBarButtons_data: 3 for the start item, 1 for pause and 0 for
    // stop. -1 marks items and separators that give the engine no command.
    const QList<int> commands = {-1, -1, 3, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1};
    const QList<QAction*> items = main.pmuTray->actions();
    QCOMPARE(items.size(), captions.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->isSeparator(), captions[i].isEmpty());
        // Separators have neither text nor picture to compare; their -1 must not be used as an
        // index into the icon list.
        if (items[i]->isSeparator())
            continue;
        QCOMPARE(items[i]->text(), captions[i]);
        if (pictures[i] != -2)
            QCOMPARE(items[i]->icon().cacheKey(), main.imgBarMenu->Icon(pictures[i]).cacheKey());
        if (commands[i] >= 0) {
            const auto command = TRecordCommand(commands[i]);
            // All three commands run on the one fixture. That works because StateAfterCommand
            // brings the engine to its starting state itself and stops it at the end.
            QCOMPARE(StateAfterCommand(
                         f, [item = items[i]] { item->trigger(); }, command),
                     TargetState(command));
        }
    }
    // The setup item is both the first and the default one; setupFromToolBarAndTray checks that a
    // double click on the tray icon opens the same dialog.
    QCOMPARE(main.pmuTray->defaultAction(), main.pmiSetup);
    QCOMPARE(main.pmiSetup, items[0]);
}

// The clicks mix names of buttons and menu items on purpose, so both ways to a command are shown
// to act on one shared state. The tray icon expected is 2 after a start, 0 while paused, 1 after a
// resume and 3 after a stop.
void MainFormTest::commands_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<bool>("resumeOffered");
    QTest::addColumn<int>("trayIcon");

    QTest::newRow("start") << QStringList{"btnStart"} << "Процесс запущен" << false << 2;
    QTest::newRow("pause") << QStringList{"btnStart", "btnPauseResume"}
                           << "Пауза - не записано байт: 0" << true << 0;
    QTest::newRow("resume from tray") << QStringList{"pmiStart", "pmiPauseResume", "pmiPauseResume"}
                                      << "Процесс возобновлен" << false << 1;
    // The pause control is a toggle, so its clicks alternate: started, paused, resumed, paused.
    // The last click comes from the menu and must continue where the button left off.
    QTest::newRow("pause again") << QStringList{"btnStart", "btnPauseResume", "btnPauseResume",
                                                "pmiPauseResume"}
                                 << "Пауза - не записано байт: 0" << true << 0;
    QTest::newRow("stop while paused") << QStringList{"btnStart", "btnPauseResume", "pmiStop"}
                                       << "Процесс остановлен" << false << 3;
    // Refused commands change nothing, also not the pressed state of the button clicked.
    QTest::newRow("pause while stopped") << QStringList{"btnStart", "btnStop", "btnPauseResume"}
                                         << "Процесс остановлен" << false << 3;
    // The second start is refused, so the text stays that of the first start and the icon stays at
    // 2.
    QTest::newRow("start while started")
        << QStringList{"btnStart", "pmiStart"} << "Процесс запущен" << false << 2;
}

void MainFormTest::commands() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, stateText);
    QFETCH(bool, resumeOffered);
    QFETCH(int, trayIcon);

    Fixture f;
    f.Show();
    for (const QString& name : clicks)
        Activate(*f.main, name);

    const TfrmMain& main = *f.main;
    QCOMPARE(f.Panel(0), stateText);
    QCOMPARE(main.TrayIcon->Hint(), stateText);
    QCOMPARE(main.TrayIcon->IconIndex(), trayIcon);
    // The name carries the day of the fixture's clock, and it is the same in every row, also after
    // a stop.
    QCOMPARE(f.Panel(3), QStringLiteral("ATS_20040305.log"));

    // The pause button and its menu twin, pressed and with the resume picture while paused.
    const QString caption = resumeOffered ? QStringLiteral("Продолжить") : QStringLiteral("Пауза");
    const QString hint = resumeOffered ? QStringLiteral("Возобновить запись log-файла")
                                       : QStringLiteral("Приостановить запись log-файла");
    const qint64 picture = main.imgBarMenu->Icon(resumeOffered ? 1 : 0).cacheKey();
    QCOMPARE(main.btnPauseResume->text(), caption);
    QCOMPARE(main.btnPauseResume->isChecked(), resumeOffered);
    // This is the command the next click will give, not the present state: rcResume while paused,
    // rcPause otherwise, also when stopped.
    QCOMPARE(main.PauseResumeCommand(),
             resumeOffered ? TRecordCommand::rcResume : TRecordCommand::rcPause);
    QCOMPARE(main.btnPauseResume->toolTip(), hint);
    QCOMPARE(main.btnPauseResume->icon().cacheKey(), picture);
    QCOMPARE(main.pmiPauseResume->text(), caption);
    QCOMPARE(main.pmiPauseResume->toolTip(), hint);
    QCOMPARE(main.pmiPauseResume->icon().cacheKey(), picture);
    // Refused commands in the table must pass silently, without an error dialog.
    QVERIFY(f.dialogs.Errors.isEmpty());
}

// Steps: a button or menu item by its name, or "hangup", "awaited" (a start nobody clicked
// whose device is missing), "refused" (a clicked start whose port will not open).
void MainFormTest::commandsFitTheState_data() {
    // The three flags say which commands are enabled after the steps. In these rows pauseResume
    // and stop go together and start is their opposite, so the controls tell only whether a run is
    // on.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("pauseResume");
    QTest::addColumn<bool>("stop");

    QTest::newRow("stopped") << QStringList{} << true << false << false;
    QTest::newRow("started") << QStringList{"btnStart"} << false << true << true;
    QTest::newRow("paused") << QStringList{"pmiStart", "btnPauseResume"} << false << true << true;
    QTest::newRow("resumed") << QStringList{"btnStart", "pmiPauseResume", "btnPauseResume"} << false
                             << true << true;
    QTest::newRow("stopped again") << QStringList{"btnStart", "pmiStop"} << true << false << false;
    // Losing the port does not end the run: it can still be paused or stopped, but not started a
    // second time.
    QTest::newRow("port lost") << QStringList{"btnStart", "hangup"} << false << true << true;
    QTest::newRow("paused while lost")
        << QStringList{"btnStart", "hangup", "btnPauseResume"} << false << true << true;
    // The two failed starts differ in their outcome. An unattended start with the device missing
    // counts as a run that waits, so stop is offered; a clicked start that raises falls back to
    // stopped, so start is offered again.
    QTest::newRow("device awaited") << QStringList{"awaited"} << false << true << true;
    QTest::newRow("start refused") << QStringList{"refused"} << true << false << false;
}

void MainFormTest::commandsFitTheState() {
    QFETCH(QStringList, steps);
    QFETCH(bool, start);
    QFETCH(bool, pauseResume);
    QFETCH(bool, stop);

    Fixture f;
    f.Show();
    for (const QString& step : steps) {
        if (step == u"hangup") {
            f.port->RequestHangup();
        } else if (step == u"awaited") {
            // The outcome must be set before the command, since the port is opened while the start
            // runs. The origin is given to the engine directly because a click cannot stand for an
            // unattended start.
            f.port->NextOpen = FakeCommPort::OpenOutcome::Missing;
            f.engine->ChangeState(TRecordCommand::rcStart, TStartOrigin::Unattended);
        } else if (step == u"refused") {
            f.port->NextOpen = FakeCommPort::OpenOutcome::Raises;
            Activate(*f.main, "btnStart");
        } else {
            Activate(*f.main, step);
        }
    }
    TfrmMain& main = *f.main;
    // Read after the steps have run, as the expected hint of the pause control depends on the
    // state they led to. The hints of start and stop are fixed texts.
    const TPauseResumeLook look = PauseResumeLookOf(f.engine->State());
    const struct {
        TToolButton* Button;
        QAction* Item;
        bool Enabled;
        QString Hint;
    } commands[] = {
        {main.btnStart, main.pmiStart, start,
         QStringLiteral("Открыть порт\nи начать запись log-файла")},
        {main.btnPauseResume, main.pmiPauseResume, pauseResume, look.Hint},
        {main.btnStop, main.pmiStop, stop,
         QStringLiteral("Закрыть порт\nи прекратить запись log-файла")},
    };
    // The tray menu and the tool bar's context menu hold the very items the state sets.
    const QList<QAction*> trayItems = main.TrayIcon->PopupMenu()->actions();
    const QList<QAction*> contextItems = main.ToolBar->actions();
    for (const auto& command : commands) {
        const QString name = command.Button->objectName();
        QVERIFY2(command.Button->isEnabled() == command.Enabled, qPrintable(name));
        QVERIFY2(command.Item->isEnabled() == command.Enabled, qPrintable(name));
        QVERIFY2(trayItems.contains(command.Item), qPrintable(name));
        QVERIFY2(contextItems.contains(command.Item), qPrintable(name));
        // What a command does is said also while the state cannot take it.
        QCOMPARE(command.Button->toolTip(), command.Hint);
        QCOMPARE(command.Item->toolTip(), command.Hint);
        const QPoint at(5, 5);
        // A help event sent straight to the button shows its tip at once, with no hovering or
        // delay, so the text can be read on the next line.
        QHelpEvent help(QEvent::ToolTip, at, command.Button->mapToGlobal(at));
        QCoreApplication::sendEvent(command.Button, &help);
        QCOMPARE(QToolTip::text(), command.Hint);
        QToolTip::hideText();
    }
    // A QMenu does not show the tool tips of its items by default, so the hints set above would
    // stay unseen without this property.
    QVERIFY(main.pmuTray->toolTipsVisible());

    // A click on a disabled button gives nothing.
    const TRecordState before = f.engine->State();
    // Mouse events are sent to the widget so that its disabled state is what has to turn them
    // away. Enabled buttons are passed over, because their clicks would change the state compared
    // below.
    for (const auto& command : commands) {
        if (!command.Enabled)
            QTest::mouseClick(command.Button, Qt::LeftButton);
    }
    QCOMPARE(f.engine->State(), before);
}

void MainFormTest::pausedPanelCountsWhatIsNotRecorded() {
    Fixture f;
    f.Show();
    Activate(*f.main, "btnStart");
    // Arrives before the pause, so its 8 bytes must not show up in a count below.
    f.port->Deliver("recorded");
    Activate(*f.main, "btnPauseResume");
    QCOMPARE(f.Panel(0), QStringLiteral("Пауза - не записано байт: 0"));
    f.port->Deliver("12345");
    QCOMPARE(f.Panel(0), QStringLiteral("Пауза - не записано байт: 5"));
    // A chunk that ended because it was full counts like the others: 5 + 5 = 10.
    f.port->Deliver("67890", TChunkEnd::Full);
    QCOMPARE(f.Panel(0), QStringLiteral("Пауза - не записано байт: 10"));
    QCOMPARE(f.main->TrayIcon->Hint(), QStringLiteral("Пауза - не записано байт: 10"));
    QVERIFY(!f.main->StatusBar->PanelTextCut(0));

    Activate(*f.main, "pmiPauseResume");
    QCOMPARE(f.Panel(0), QStringLiteral("Процесс возобновлен"));
    // Each pause counts its own; the hint keeps the run's.
    Activate(*f.main, "btnPauseResume");
    QCOMPARE(f.Panel(0), QStringLiteral("Пауза - не записано байт: 0"));
    f.port->Deliver("abc");
    QCOMPARE(f.Panel(0), QStringLiteral("Пауза - не записано байт: 3"));
    // The two pauses add up here, 10 + 3 = 13, while the panel shows just the 3 of the present
    // pause.
    QCOMPARE(f.engine->DayFigures().PausedBytes, 13);

    // The loss of the port says more while it lasts; the count comes back with the port.
    f.port->RequestHangup();
    QCOMPARE(f.Panel(0), QStringLiteral("Нет связи с портом, переподключение"));
    // The tick is called by hand, so the test does not wait for the reconnect timer. The fake port
    // opens, and the count of 3 has outlived the loss.
    f.engine->ReconnectTimerTick();
    QCOMPARE(f.Panel(0), QStringLiteral("Пауза - не записано байт: 3"));
}

void MainFormTest::lostPortIsShownInsteadOfTheState() {
    Fixture f;
    f.Show();
    Activate(*f.main, "btnStart");
    f.port->RequestHangup();
    const QString lost = QStringLiteral("Нет связи с портом, переподключение");
    QCOMPARE(f.Panel(0), lost);
    QCOMPARE(f.main->TrayIcon->Hint(), lost);
    // Only the texts report the loss; the icon stays that of a started recording, and below it
    // turns to the paused one although the text does not move.
    QCOMPARE(f.main->TrayIcon->IconIndex(), 2);

    // The state's controls follow the state also while the loss is shown.
    Activate(*f.main, "btnPauseResume");
    QCOMPARE(f.Panel(0), lost);
    QVERIFY(f.main->btnPauseResume->isChecked());
    QCOMPARE(f.main->btnPauseResume->text(), QStringLiteral("Продолжить"));
    QCOMPARE(f.main->TrayIcon->IconIndex(), 0);

    // The reconnect removes the message and brings out the state reached meanwhile, which is
    // paused and not the started state the port was lost in.
    f.engine->ReconnectTimerTick();
    QCOMPARE(f.Panel(0), QStringLiteral("Пауза - не записано байт: 0"));
    QCOMPARE(f.main->TrayIcon->Hint(), QStringLiteral("Пауза - не записано байт: 0"));
}

void MainFormTest::startOnMissingPortShowsError() {
    Fixture f;
    f.Show();
    Activate(*f.main, "btnStop");
    f.port->NextOpen = FakeCommPort::OpenOutcome::Raises;
    Activate(*f.main, "btnStart");
    QCOMPARE(f.dialogs.Errors, QStringList{"Error opening com port"});
    QCOMPARE(f.engine->State(), TRecordState::rsStopped);
    // A start that fails at the port must leave nothing half done: the engine is stopped and no
    // log stays open.
    QVERIFY(!f.engine->LogOpen());

    f.port->NextOpen = FakeCommPort::OpenOutcome::Opens;
    Activate(*f.main, "btnStart");
    QCOMPARE(f.engine->State(), TRecordState::rsStarted);
    QCOMPARE(f.Panel(0), QStringLiteral("Процесс запущен"));
    // Still the one error from the first attempt: the start that succeeds adds none.
    QCOMPARE(f.dialogs.Errors.size(), 1);
}

void MainFormTest::writeFailureShownUntilCleared() {
    Fixture f;
    f.Show();
    Activate(*f.main, "btnStart");
    // The failure shows itself only when something is written, hence the delivery after it.
    f.files.FailAppends();
    f.port->Deliver("lost for now");
    const QString failure = f.Panel(0);
    // Only the beginning of the message is fixed here. The whole text is kept, to check below that
    // it stays unchanged.
    QVERIFY2(failure.startsWith(QStringLiteral("Ошибка записи log-файла")), qPrintable(failure));
    QCOMPARE(f.main->TrayIcon->Hint(), failure);

    // The state changes behind the message.
    Activate(*f.main, "btnPauseResume");
    // The second click resumes the paused recording, so the text hidden behind the message is now
    // the resumed one. That is why it, and not the text of a plain start, appears at the end.
    Activate(*f.main, "btnPauseResume");
    QCOMPARE(f.Panel(0), failure);
    QCOMPARE(f.main->TrayIcon->Hint(), failure);

    f.files.Heal();
    // Healing the disk does not clear the message by itself here; data is delivered so that a
    // write can succeed, and the state is shown again after it.
    f.port->Deliver("written again");
    QCOMPARE(f.Panel(0), QStringLiteral("Процесс возобновлен"));
    QCOMPARE(f.main->TrayIcon->Hint(), QStringLiteral("Процесс возобновлен"));
}

void MainFormTest::engineErrorsWaitForTheEngineAndNeverHoldUpTheClose() {
    Fixture f;
    f.Show();
    Activate(*f.main, "btnStart");
    f.port->Deliver("on the fifth");
    const QString copy = f.LogBase("20040305") + QStringLiteral(".txt");
    QVERIFY(QDir().mkpath(copy)); // a folder where the copy should go
    // Ten seconds into the next day: the engine sees the new date at the next delivery and closes
    // the log of the fifth.
    f.clock.Set(QDateTime(QDate(2004, 3, 6), QTime(0, 0, 10)));
    f.port->Deliver("on the sixth"); // the rollover and its failing copy run in here
    // No dialog may open inside the delivery, where it would hold up the engine in the middle of
    // the rollover. The error is still waiting here and appears once the event loop runs, on the
    // next line.
    QCOMPARE(f.dialogs.Errors.size(), 0);
    OSTREL_TRY_COMPARE(f.dialogs.Errors.size(), 1);
    QVERIFY2(f.dialogs.Errors[0].contains(copy), qPrintable(f.dialogs.Errors[0]));
    // The failed copy did not stop the rollover: recording has moved on to the log of the new day.
    QCOMPARE(f.Panel(3), QStringLiteral("ATS_20040306.log"));

    // The stop of a close cannot write what the disk refused: said on standard error only.
    f.files.FailAppends();
    f.port->Deliver("kept");
    QVERIFY(f.main->close());
    // Gives a waiting dialog its chance to open; without this the unchanged count below would
    // prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(f.dialogs.Errors.size(), 1);
    // The four bytes of "kept" and two for the line end. The earlier lines were written before the
    // disk failed and are not counted.
    QCOMPARE(f.engine->LostBytes(), 6);
}

void MainFormTest::positionDefaultAndRoundTrip() {
    Fixture f;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = f.main->frameGeometry().size();
    // The default place is the bottom right corner, 28 pixels above the lower edge of the screen.
    // On a screen of 800 by 600, an outer size of 472 by 333 gives x = 800 - 472 = 328 and y = 600
    // - 333 - 28 = 239.
    QCOMPARE(f.main->pos(),
             QPoint(screen.width() - outer.width(), screen.height() - outer.height() - 28));

    f.Show();
    // Shown, the window has its frame, and the frame keeps clear of the bottom as well.
    const QRect clear = screen.adjusted(0, 0, 0, -28);
    OSTREL_TRY_VERIFY(clear.contains(f.main->frameGeometry()));
    f.main->move(123, 45);
    OSTREL_TRY_COMPARE(f.main->pos(), QPoint(123, 45));
    // The position is stored on closing, so the file can be read only after this.
    QVERIFY(f.main->close());
    const TIniFile ini(f.SettingsFile());
    QCOMPARE(ini.ReadInteger("Main", "frmMain_Left", 0), 123);
    QCOMPARE(ini.ReadInteger("Main", "frmMain_Top", 0), 45);
    f.Open();
    QCOMPARE(f.main->pos(), QPoint(123, 45));

    // A place off the screen is brought back inside it.
    TIniFile(f.SettingsFile()).WriteInteger("Main", "frmMain_Left", -4000);
    f.Open();
    // Only the coordinate that is out of range is corrected: -4000 becomes 0 and the 45 stays.
    QCOMPARE(f.main->pos(), QPoint(0, 45));
    // A stored place the window fits without its frame only is fitted with it once shown.
    const int widest = screen.width() - f.main->width();
    TIniFile(f.SettingsFile()).WriteInteger("Main", "frmMain_Left", widest);
    f.Open();
    // Before it is shown the window has no frame, so the stored place just fits: on a screen 800
    // wide, 800 - 472 = 328. The frame then makes it too wide, and showing it has to move it
    // sideways while the top stays at 45.
    QCOMPARE(f.main->pos(), QPoint(widest, 45));
    f.Show();
    OSTREL_TRY_VERIFY(screen.contains(f.main->frameGeometry()));
    QCOMPARE(f.main->pos().y(), 45);
}

// Three ways to close with the copy on, and one of them again with the copy off. The row names of
// the first two are the captions a user sees.
void MainFormTest::closePaths_data() {
    QTest::addColumn<QString>("way"); // a control's name, or "close box"
    QTest::addColumn<bool>("doubleLog");

    QTest::newRow("Выход") << "btnQuit" << true;
    QTest::newRow("Закрыть") << "pmiClose" << true;
    QTest::newRow("close box") << "close box" << true;
    QTest::newRow("without copy") << "btnQuit" << false;
}

// Closing writes the copy of the memo, clears it and the position, then stops recording.
void MainFormTest::closePaths() {
    QFETCH(QString, way);
    QFETCH(bool, doubleLog);

    Fixture f(Fixture::Setup::Dialog);
    f.setup->cbxDoubleLog->setChecked(doubleLog);
    // Ticking the box only changes the dialog; ApplySettings is what makes the choice count for
    // the form.
    f.setup->ApplySettings();
    f.Show();
    QSignalSpy closed(f.main.get(), &TfrmMain::Closed);
    Activate(*f.main, "btnStart");
    // Bytes outside ASCII are used here to show that they pass through the memo into the copy as
    // they came, without conversion.
    f.port->Deliver("\xC7\xE2\xEE\xED\xEE\xEA 1");
    f.port->Deliver("call 2");
    f.main->move(200, 100);

    if (way == QLatin1String("close box"))
        f.main->close();
    else
        Activate(*f.main, way);

    OSTREL_TRY_VERIFY(!f.main->isVisible());
    // Whichever way is taken, the form reports its closing once, not again for a second close
    // event.
    QCOMPARE(closed.size(), 1);
    const QString copy = f.LogBase("20040305") + QStringLiteral(".txt");
    // Each delivered chunk becomes one line ended by CR LF, in the order of arrival. With the copy
    // off, the file must not exist at all, not even empty.
    if (doubleLog)
        QCOMPARE(ReadFile(copy), QByteArray("\xC7\xE2\xEE\xED\xEE\xEA 1\r\ncall 2\r\n"));
    else
        QVERIFY(!QFile::exists(copy));
    QCOMPARE(f.main->MemoText(), QByteArray());
    QCOMPARE(f.engine->State(), TRecordState::rsStopped);
    QVERIFY(!f.engine->LogOpen());
    // After the stop the engine holds no port object any more, so code that runs after closing
    // must expect null here.
    QVERIFY(f.engine->Comm() == nullptr);
    QCOMPARE(f.Panel(0), QStringLiteral("Процесс остановлен"));
    QCOMPARE(TIniFile(f.SettingsFile()).ReadInteger("Main", "frmMain_Left", 0), 200);
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void MainFormTest::failedCopyKeepsWindowOpen() {
    Fixture f(Fixture::Setup::Dialog);
    f.Show();
    QSignalSpy closed(f.main.get(), &TfrmMain::Closed);
    Activate(*f.main, "btnStart");
    f.port->Deliver("line");
    // A folder where the copy should go: the copy cannot be written.
    QVERIFY(QDir().mkpath(f.LogBase("20040305") + QStringLiteral(".txt")));

    // QWidget::close returns false when the close event is refused, so the caller can tell that
    // the window stays.
    QVERIFY(!f.main->close());
    QCOMPARE(f.dialogs.Errors.size(), 1);
    QVERIFY(f.main->isVisible());
    QCOMPARE(closed.size(), 0);
    QCOMPARE(f.main->MemoText(), QByteArray());
    QCOMPARE(f.engine->State(), TRecordState::rsStarted);
    // The default "none" comes back only if the key is absent, so this shows that the position was
    // not stored. The refused close ended at the failed copy, before the steps for the position
    // and the stop.
    QVERIFY(TIniFile(f.SettingsFile()).ReadString("Main", "frmMain_Left", "none") == "none");

    // With the copy switched off the window closes.
    f.setup->cbxDoubleLog->setChecked(false);
    f.setup->ApplySettings();
    // The folder still blocks the path, but with the copy off it is not touched, and the close
    // runs through to the stop.
    QVERIFY(f.main->close());
    QCOMPARE(closed.size(), 1);
    QCOMPARE(f.engine->State(), TRecordState::rsStopped);
}

void MainFormTest::minimise_data() {
    QTest::addColumn<bool>("sysTray");
    QTest::addColumn<bool>("hostMissing");
    QTest::addColumn<bool>("hides");
    QTest::newRow("to the tray") << true << false << true;
    QTest::newRow("to the task bar") << false << false << false;
    // The window would be lost with no icon to bring it back.
    QTest::newRow("to the tray, no tray host") << true << true << false;
}

void MainFormTest::minimise() {
    QFETCH(bool, sysTray);
    QFETCH(bool, hostMissing);
    QFETCH(bool, hides);
    Fixture f(Fixture::Setup::Dialog);
    // The flag has to be set before Show, since it is during that call that the icon looks for its
    // tray.
    if (hostMissing) {
        // The icon asks for a tray again, and none is there.
        f.tray.HostMissing = true;
        f.tray.Show();
    }
    f.setup->cbxSysTray->setChecked(sysTray);
    f.setup->ApplySettings();
    f.Show();

    f.main->pmiMinimize->trigger();
    // The window is minimised in all three rows. Qt still calls a minimised window visible, so
    // isVisible is what tells the task bar from the tray.
    QVERIFY(f.main->isMinimized());
    if (hides) {
        OSTREL_TRY_VERIFY(!f.main->isVisible());
    } else {
        QCoreApplication::processEvents(); // the deferred hide would run here
        QVERIFY(f.main->isVisible());
    }

    f.main->pmiRestore->trigger();
    // Restoring has to undo both things, the hiding and the minimised state; a window shown again
    // but still minimised would pass the first check alone.
    QVERIFY(f.main->isVisible());
    QVERIFY(!f.main->isMinimized());
    // The window system's active window: the offscreen platform never tells the widgets that
    // a hidden window lost it, so they do not learn that it came back either.
    OSTREL_TRY_COMPARE(QGuiApplication::focusWindow(), f.main->windowHandle());
}

void MainFormTest::trayClickRestores() {
    Fixture f(Fixture::Setup::Dialog);
    f.Show();
    // Without the icon, minimising would not hide the window and there would be nothing to click,
    // so this is checked first.
    QVERIFY(f.main->TrayIcon->Visible());
    f.main->pmiMinimize->trigger();
    OSTREL_TRY_VERIFY(!f.main->isVisible());

    QVERIFY(f.tray.Inject(QSystemTrayIcon::Trigger));
    OSTREL_TRY_VERIFY(f.main->isVisible());
    QVERIFY(!f.main->isMinimized());
}

// The dialog opens from the tool bar, the tray menu and a double click on the tray icon;
// the tray menu's item does nothing while the dialog is open.
void MainFormTest::setupFromToolBarAndTray() {
    Fixture f(Fixture::Setup::Dialog);
    f.Show();
    // Qt warns of a recursive call when exec is entered on a dialog that is already open. Turning
    // the warning into a failure catches a tray item that tries to open the dialog twice.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Recursive")));
    // Whenever the dialog is open: count it, choose the tray item again, then close it.
    int opened = 0;
    // The dialog runs its own event loop, and the call that opens it returns only when it is
    // closed. A timer still fires inside that loop, so it can act on the open dialog and end it;
    // without it the test would hang. Declared after the two variables its lambda refers to, it is
    // destroyed before them.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, &closer, [&f, &opened] {
        if (!f.setup->isVisible())
            return;
        ++opened;
        // Has to come before the reject, as the item must be tried while the dialog is still open.
        f.main->pmiSetup->trigger();
        f.setup->reject();
    });
    closer.start();

    Activate(*f.main, "btnSetup");
    // Compared at once, since the click returned only after the timer had closed the dialog.
    QCOMPARE(opened, 1);
    f.main->pmiSetup->trigger();
    QCOMPARE(opened, 2);
    QVERIFY(f.tray.Inject(QSystemTrayIcon::DoubleClick));
    // The double click may be answered later from the event loop, so the third opening is waited
    // for.
    OSTREL_TRY_COMPARE(opened, 3);
    QVERIFY(!f.setup->isVisible());
}

// The Q_OBJECT class is defined in a .cpp file, so the code moc generates for it has to be
// included below, after the class, or the test will not link.
OSTREL_WIDGET_TEST_MAIN(MainFormTest)
#include "main_form_test.moc"

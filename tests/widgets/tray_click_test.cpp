#include "controls/popup_menu.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/tray_fixture.h"

#include <QAction>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// How far the menu is set up. DefaultEnabled is the complete case, and each of the others lacks
// one thing needed to run the default item.
enum MenuSetup { NoMenu, AutoPopupOff, NoDefaultItem, DefaultDisabled, DefaultEnabled };

} // namespace

class TrayClickTest : public QObject, private TrayPictures {
    Q_OBJECT

private slots:
    void initTestCase() { MakePictures(); }

    void singleClickAfterClickTime();
    void doubleClick_data();
    void doubleClick();
    void rightPress_data();
    void rightPress();
    void ignoredNotifications_data();
    void ignoredNotifications();
    void shiftState_data();
    void shiftState();
};

void TrayClickTest::singleClickAfterClickTime() {
    Fixture f;
    f.Show();
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Trigger));
    OSTREL_TRY_VERIFY(f.Tray.ClickTimer().isActive());
    QVERIFY(f.Clicks.empty());

    f.Tray.ClickTimerTick();
    QVERIFY(!f.Tray.ClickTimer().isActive());
    QCOMPARE(f.Clicks.size(), 1);
    QCOMPARE(f.Clicks[0].Sender, &f.Tray);
    QCOMPARE(f.Clicks[0].Button, TMouseButton::mbLeft);
    QCOMPARE(f.Clicks[0].At, QCursor::pos());
    QVERIFY(f.DblClicks.empty() && f.Popups.empty());

    // The timer itself reports the click, once.
    f.Tray.ClickTimer().setInterval(1);
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Trigger));
    OSTREL_TRY_COMPARE(f.Clicks.size(), 2);
    OSTREL_TRY_VERIFY(!f.Tray.ClickTimer().isActive());
    QCOMPARE(f.Clicks.size(), 2);
}

void TrayClickTest::doubleClick_data() {
    QTest::addColumn<int>("setup");
    // How many times the default item is expected to run.
    QTest::addColumn<int>("runs");

    QTest::newRow("no menu") << int(NoMenu) << 0;
    QTest::newRow("auto popup off") << int(AutoPopupOff) << 0;
    QTest::newRow("no default item") << int(NoDefaultItem) << 0;
    QTest::newRow("default item disabled") << int(DefaultDisabled) << 0;
    QTest::newRow("default item") << int(DefaultEnabled) << 1;
}

void TrayClickTest::doubleClick() {
    QFETCH(int, setup);
    QFETCH(int, runs);

    Fixture f;
    TPopupMenu menu;
    QAction* other = menu.addAction("Settings");
    QAction* open = menu.addAction("Open");
    int otherRuns = 0;
    int openRuns = 0;
    qsizetype dblClicksBeforeOpen = -1;
    connect(other, &QAction::triggered, this, [&] { ++otherRuns; });
    connect(open, &QAction::triggered, this, [&] {
        ++openRuns;
        dblClicksBeforeOpen = f.DblClicks.size();
    });
    if (setup != NoDefaultItem)
        menu.setDefaultAction(open);
    menu.SetAutoPopup(setup != AutoPopupOff);
    open->setEnabled(setup != DefaultDisabled);
    if (setup != NoMenu)
        f.Tray.SetPopupMenu(&menu);
    f.Show();

    // As the tray reports a double click: the first press, then the double click itself.
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Trigger));
    QVERIFY(f.Area.Inject(QSystemTrayIcon::DoubleClick));
    OSTREL_TRY_COMPARE(f.DblClicks.size(), 1);
    QCOMPARE(f.DblClicks[0].Button, TMouseButton::mbLeft);
    QCOMPARE(f.DblClicks[0].Sender, &f.Tray);
    QCOMPARE(openRuns, runs);
    QCOMPARE(otherRuns, 0);
    if (runs > 0)
        QCOMPARE(dblClicksBeforeOpen, 1);
    QVERIFY(!menu.isVisible());

    // The press's click is swallowed; the next single click is reported again.
    QVERIFY(f.Tray.ClickTimer().isActive());
    f.Tray.ClickTimerTick();
    QVERIFY(f.Clicks.empty());
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Trigger));
    OSTREL_TRY_VERIFY(f.Tray.ClickTimer().isActive());
    f.Tray.ClickTimerTick();
    QCOMPARE(f.Clicks.size(), 1);
    QCOMPARE(openRuns, runs);
    QCOMPARE(f.DblClicks.size(), 1);
}

void TrayClickTest::rightPress_data() {
    QTest::addColumn<int>("setup");
    // A popup event is expected in every row; only the opening of the menu depends on the setup.
    QTest::addColumn<bool>("menuShown");

    QTest::newRow("no menu") << int(NoMenu) << false;
    QTest::newRow("auto popup off") << int(AutoPopupOff) << false;
    QTest::newRow("auto popup") << int(DefaultEnabled) << true;
}

void TrayClickTest::rightPress() {
    QFETCH(int, setup);
    QFETCH(bool, menuShown);

    Fixture f;
    TPopupMenu menu;
    QAction* open = menu.addAction("Open");
    menu.setDefaultAction(open);
    menu.SetAutoPopup(setup != AutoPopupOff);
    int shows = 0;
    int openRuns = 0;
    connect(open, &QAction::triggered, this, [&] { ++openRuns; });
    // The menu closes itself as soon as it is up, so that exec() returns.
    connect(&menu, &QMenu::aboutToShow, this, [&] {
        ++shows;
        QTimer::singleShot(0, &menu, &QMenu::close);
    });
    bool menuUpAtPopup = true;
    f.Tray.SetOnPopup([&](QObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        menuUpAtPopup = menu.isVisible();
        f.Popups.push_back({sender, button, shift.toInt(), QPoint(x, y)});
    });
    if (setup != NoMenu)
        f.Tray.SetPopupMenu(&menu);
    f.Show();

    QVERIFY(f.Area.Inject(QSystemTrayIcon::Context));
    OSTREL_TRY_COMPARE(f.Popups.size(), 1);
    QCOMPARE(f.Popups[0].Button, TMouseButton::mbRight);
    QCOMPARE(f.Popups[0].Sender, &f.Tray);
    QCOMPARE(f.Popups[0].At, QCursor::pos());
    QCOMPARE(shows, menuShown ? 1 : 0);
    QVERIFY(!menuUpAtPopup);
    QCOMPARE(openRuns, 0);
    QVERIFY(f.Clicks.empty() && f.DblClicks.empty());
}

void TrayClickTest::ignoredNotifications_data() {
    QTest::addColumn<int>("reason");

    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick);
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown);
}

void TrayClickTest::ignoredNotifications() {
    QFETCH(int, reason);

    Fixture f;
    TPopupMenu menu;
    int shows = 0;
    int openRuns = 0;
    QAction* open = menu.addAction("Open");
    menu.setDefaultAction(open);
    connect(open, &QAction::triggered, this, [&] { ++openRuns; });
    connect(&menu, &QMenu::aboutToShow, this, [&] {
        ++shows;
        QTimer::singleShot(0, &menu, &QMenu::close);
    });
    f.Tray.SetPopupMenu(&menu);
    f.Show();

    // Activations arrive in order: once the press is seen, the one before it was handled.
    QVERIFY(f.Area.Inject(QSystemTrayIcon::ActivationReason(reason)));
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Trigger));
    OSTREL_TRY_VERIFY(f.Tray.ClickTimer().isActive());
    QVERIFY(f.DblClicks.empty() && f.Popups.empty());
    QCOMPARE(shows, 0);
    QCOMPARE(openRuns, 0);
    f.Tray.ClickTimerTick();
    QCOMPARE(f.Clicks.size(), 1);
    QVERIFY(f.Area.Calls().empty());
}

// The modifier keys held when an event is raised; a held mouse button is not one of them.
void TrayClickTest::shiftState_data() {
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("buttonHeld");
    // The expected set as an int, in the form that toInt() gives.
    QTest::addColumn<int>("shift");

    QTest::newRow("none") << int(Qt::NoModifier) << false << 0;
    QTest::newRow("shift") << int(Qt::ShiftModifier) << false << int(ssShift);
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << false << int(ssCtrl);
    QTest::newRow("alt") << int(Qt::AltModifier) << false << int(ssAlt);
    QTest::newRow("all three") << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)
                               << false << int(ssShift | ssCtrl | ssAlt);
    // The meta key has no counterpart in the set and is left out.
    QTest::newRow("meta") << int(Qt::MetaModifier) << false << 0;
    QTest::newRow("left button") << int(Qt::NoModifier) << true << 0;
    QTest::newRow("left button with ctrl") << int(Qt::ControlModifier) << true << int(ssCtrl);
}

void TrayClickTest::shiftState() {
    QFETCH(int, keys);
    QFETCH(bool, buttonHeld);
    QFETCH(int, shift);

    QWindow window;
    window.resize(20, 20);
    window.show();
    const auto modifiers = Qt::KeyboardModifiers(keys);
    QTest::keyPress(&window, Qt::Key_A, modifiers);
    if (buttonHeld)
        QTest::mousePress(&window, Qt::LeftButton, modifiers, QPoint(5, 5));
    QCOMPARE(GetShiftState().toInt(), shift);

    Fixture f;
    f.Show();
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Trigger));
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Context));
    OSTREL_TRY_COMPARE(f.Popups.size(), 1);
    f.Tray.ClickTimerTick();
    QCOMPARE(f.Clicks.size(), 1);
    QCOMPARE(f.Clicks[0].Shift, shift);
    QCOMPARE(f.Popups[0].Shift, shift);

    if (buttonHeld)
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyRelease(&window, Qt::Key_A, Qt::NoModifier);
    QCOMPARE(GetShiftState().toInt(), 0);
}

OSTREL_WIDGET_TEST_MAIN(TrayClickTest)
#include "tray_click_test.moc"

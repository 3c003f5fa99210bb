#include "controls/image_list.h"
#include "controls/popup_menu.h"
#include "controls/zor_tray.h"
#include "controls/zor_tray_icon.h"
#include "fakes/recording_notify_area.h"
#include "platform/notify_area.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPixmap>
#include <QSignalSpy>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace ostrel;
using test::RecordingNotifyArea;
using Op = RecordingNotifyArea::Op;

namespace {

QIcon Solid(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

void Fill(TImageList& list, int count, int hueStep) {
    for (int i = 0; i < count; ++i)
        list.Add(Solid(QColor::fromHsv((i * hueStep) % 360, 255, 255)));
}

// Opens the component's timers to the tests, so that none waits for them.
class TestTray : public TZorTray {
public:
    using TZorTray::AnimateTimer;
    using TZorTray::AnimateTimerTick;
    using TZorTray::ClickTimer;
    using TZorTray::ClickTimerTick;
    using TZorTray::TZorTray;
};

struct Raised {
    QObject* Sender;
    TMouseButton Button;
    int Shift;
    QPoint At;
};

// A component on the recording notify area, with every event it raises kept.
struct Fixture {
    RecordingNotifyArea Area;
    TestTray Tray{Area};
    QList<Raised> Clicks;
    QList<Raised> DblClicks;
    QList<Raised> Popups;

    Fixture() {
        Tray.SetOnClick(Keep(Clicks));
        Tray.SetOnDblClick(Keep(DblClicks));
        Tray.SetOnPopup(Keep(Popups));
    }

    static TMouseEvent Keep(QList<Raised>& into) {
        return [&into](QObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
            into.push_back({sender, button, shift.toInt(), QPoint(x, y)});
        };
    }

    // Shows the icon and forgets the add.
    void Show() {
        Tray.SetVisible(true);
        Area.Clear();
    }

    // The icons handed over, in order.
    QList<qint64> IconKeys() const {
        QList<qint64> keys;
        for (const RecordingNotifyArea::Call& call : Area.Calls()) {
            if (call.What == Op::Icon)
                keys.push_back(call.IconKey);
        }
        return keys;
    }

    QList<Op> Ops() const {
        QList<Op> ops;
        for (const RecordingNotifyArea::Call& call : Area.Calls())
            ops.push_back(call.What);
        return ops;
    }
};

// Qt's own tray code looks for an X11 tray that the offscreen platform has not got, and says
// so; not ours to fix, so not shown.
class QuietTrayWarnings {
public:
    QuietTrayWarnings() { QLoggingCategory::setFilterRules("qt.core.qobject.connect=false"); }
    ~QuietTrayWarnings() { QLoggingCategory::setFilterRules(QString()); }
    QuietTrayWarnings(const QuietTrayWarnings&) = delete;
    QuietTrayWarnings& operator=(const QuietTrayWarnings&) = delete;
};

enum MenuSetup { NoMenu, AutoPopupOff, NoDefaultItem, DefaultDisabled, DefaultEnabled };

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void constructionAddsNothingDestructionDeletes();
    void showAddsOnceHideDeletesOnce();
    void settersWhileShown_data();
    void settersWhileShown();
    void hintIsCutTo63();
    void iconChoice_data();
    void iconChoice();
    void animationCyclesAndResumes();
    void animationWithoutFrames();
    void animationRunsOnItsTimer();
    void destroyedListsAndMenuAreForgotten();

    void singleClickAfterClickTime();
    void doubleClick_data();
    void doubleClick();
    void rightPress_data();
    void rightPress();
    void ignoredNotifications_data();
    void ignoredNotifications();
    void shiftState_data();
    void shiftState();

    void qtAreaWithoutTray();
    void qtAreaTrayComesLate();
    void qtAreaKeepsOneIcon();
    void qtAreaForwardsActivations_data();
    void qtAreaForwardsActivations();
    void trayOnQtArea();

private:
    QIcon FAppIcon;
    QIcon FStaticIcon;
    TImageList FStates;
    TImageList FFrames;
};

void TrayTest::initTestCase() {
    FAppIcon = Solid(Qt::black);
    QGuiApplication::setWindowIcon(FAppIcon);
    FStaticIcon = Solid(Qt::white);
    Fill(FStates, 4, 90);
    Fill(FFrames, 11, 30);
}

void TrayTest::constructionAddsNothingDestructionDeletes() {
    RecordingNotifyArea area;
    {
        TestTray tray(area);
        QVERIFY(area.Calls().empty());
        QVERIFY(!tray.ClickTimer().isActive());
        QVERIFY(!tray.AnimateTimer().isActive());
        QCOMPARE(tray.ClickTimer().interval(),
                 QGuiApplication::styleHints()->mouseDoubleClickInterval());
        QCOMPARE(tray.AnimatedInterval(), 100);
        // Stores made while hidden reach the shell with nothing either.
        tray.SetHint("Recording");
        tray.SetStaticIcon(FStaticIcon);
        tray.SetIconIndex(2);
        QVERIFY(area.Calls().empty());
    }
    QCOMPARE(area.Calls().size(), 1u);
    QCOMPARE(area.Calls().front().What, Op::Hide);
}

void TrayTest::showAddsOnceHideDeletesOnce() {
    Fixture f;
    f.Tray.SetStateIcons(&FStates);
    f.Tray.SetIconUsed(TOIconUsed::iuState);
    f.Tray.SetIconIndex(2);
    f.Tray.SetHint("Recording COM1");
    QVERIFY(f.Area.Calls().empty());

    // The icon and the tip are in place before the icon is.
    const QList<Op> add{Op::Icon, Op::ToolTip, Op::Show};
    f.Tray.SetVisible(true);
    f.Tray.SetVisible(true);
    QCOMPARE(f.Ops(), add);
    QCOMPARE(f.Area.Calls()[0].IconKey, FStates.Icon(2).cacheKey());
    QCOMPARE(f.Area.Calls()[1].Tip, QString("Recording COM1"));
    QVERIFY(f.Area.Shown());

    f.Area.Clear();
    f.Tray.SetVisible(false);
    f.Tray.SetVisible(false);
    QCOMPARE(f.Ops(), QList<Op>{Op::Hide});
    QVERIFY(!f.Area.Shown());

    // Shown again, it is added again with what it shows now.
    f.Area.Clear();
    f.Tray.SetHint("Stopped");
    f.Tray.SetVisible(true);
    QCOMPARE(f.Ops(), add);
    QCOMPARE(f.Area.Calls()[1].Tip, QString("Stopped"));
}

// While shown: an unchanged value sends nothing, a changed one exactly the part it changes.
void TrayTest::settersWhileShown_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("op");

    QTest::newRow("hint same") << "hint" << false << 0 << int(Op::ToolTip);
    QTest::newRow("hint changed") << "hint" << true << 1 << int(Op::ToolTip);
    QTest::newRow("hint case only") << "hint case" << true << 1 << int(Op::ToolTip);
    QTest::newRow("index same") << "index" << false << 0 << int(Op::Icon);
    QTest::newRow("index changed") << "index" << true << 1 << int(Op::Icon);
    QTest::newRow("used same") << "used" << false << 0 << int(Op::Icon);
    QTest::newRow("used changed") << "used" << true << 1 << int(Op::Icon);
    QTest::newRow("visible same") << "visible" << false << 0 << int(Op::Show);
    QTest::newRow("static icon, even the same") << "static" << false << 1 << int(Op::Icon);
}

void TrayTest::settersWhileShown() {
    QFETCH(QString, property);
    QFETCH(bool, change);
    QFETCH(int, calls);
    QFETCH(int, op);

    Fixture f;
    f.Tray.SetStateIcons(&FStates);
    f.Tray.SetIconUsed(TOIconUsed::iuState);
    f.Tray.SetIconIndex(1);
    f.Tray.SetHint("Waiting");
    f.Tray.SetStaticIcon(FStaticIcon);
    f.Show();

    if (property == "hint")
        f.Tray.SetHint(change ? "Recording" : "Waiting");
    else if (property == "hint case")
        f.Tray.SetHint("waiting");
    else if (property == "index")
        f.Tray.SetIconIndex(change ? 3 : 1);
    else if (property == "used")
        f.Tray.SetIconUsed(change ? TOIconUsed::iuStatic : TOIconUsed::iuState);
    else if (property == "visible")
        f.Tray.SetVisible(true);
    else if (property == "static")
        f.Tray.SetStaticIcon(FStaticIcon);

    QCOMPARE(int(f.Area.Calls().size()), calls);
    if (calls == 0)
        return;
    const RecordingNotifyArea::Call& call = f.Area.Calls().front();
    QCOMPARE(int(call.What), op);
    if (property == "index")
        QCOMPARE(call.IconKey, FStates.Icon(3).cacheKey());
    if (property == "used")
        QCOMPARE(call.IconKey, FStaticIcon.cacheKey());
    if (Op(op) == Op::ToolTip)
        QCOMPARE(call.Tip, f.Tray.Hint());
}

void TrayTest::hintIsCutTo63() {
    Fixture f;
    const QString longHint = QString("0123456789").repeated(10);
    f.Tray.SetHint(longHint);
    QCOMPARE(f.Tray.Hint(), longHint);
    f.Tray.SetVisible(true);
    QCOMPARE(f.Area.Calls()[1].Tip, longHint.left(63));

    const QString otherHint = QString("abcdefghij").repeated(10);
    f.Tray.SetHint(otherHint);
    QCOMPARE(f.Area.Calls().back().What, Op::ToolTip);
    QCOMPARE(f.Area.Calls().back().Tip, otherHint.left(63));

    // The whole text is what counts as unchanged, not the part shown.
    f.Area.Clear();
    f.Tray.SetHint(otherHint);
    QVERIFY(f.Area.Calls().empty());
    f.Tray.SetHint(otherHint.left(63));
    QCOMPARE(f.Area.Calls().size(), 1u);
}

void TrayTest::iconChoice_data() {
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("staticSet");
    QTest::addColumn<bool>("listsSet");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected"); // "static", "state N", "frame N" or "application"

    QTest::newRow("static") << 0 << true << true << 0 << "static";
    QTest::newRow("static empty") << 0 << false << true << 0 << "application";
    QTest::newRow("state first") << 1 << true << true << 0 << "state 0";
    QTest::newRow("state last") << 1 << true << true << 3 << "state 3";
    QTest::newRow("state past the end") << 1 << true << true << 4 << "application";
    QTest::newRow("state negative") << 1 << true << true << -1 << "application";
    QTest::newRow("state without list") << 1 << true << false << 0 << "application";
    QTest::newRow("animate") << 2 << true << true << 3 << "frame 0";
    QTest::newRow("animate without list") << 2 << true << false << 0 << "application";
}

void TrayTest::iconChoice() {
    QFETCH(int, used);
    QFETCH(bool, staticSet);
    QFETCH(bool, listsSet);
    QFETCH(int, index);
    QFETCH(QString, expected);

    Fixture f;
    if (staticSet)
        f.Tray.SetStaticIcon(FStaticIcon);
    if (listsSet) {
        f.Tray.SetStateIcons(&FStates);
        f.Tray.SetAnimatedIcons(&FFrames);
    }
    f.Tray.SetIconIndex(index);
    f.Tray.SetIconUsed(TOIconUsed(used));
    f.Tray.SetVisible(true);

    qint64 key = FAppIcon.cacheKey();
    const QStringList words = expected.split(' ');
    if (words[0] == "static")
        key = FStaticIcon.cacheKey();
    else if (words[0] == "state")
        key = FStates.Icon(words[1].toInt()).cacheKey();
    else if (words[0] == "frame")
        key = FFrames.Icon(words[1].toInt()).cacheKey();
    QCOMPARE(f.IconKeys(), QList<qint64>{key});
    QCOMPARE(f.Tray.GetIconHandle().cacheKey(), key);
}

void TrayTest::animationCyclesAndResumes() {
    Fixture f;
    f.Tray.SetStateIcons(&FStates);
    f.Tray.SetAnimatedIcons(&FFrames);
    f.Tray.SetIconIndex(2);
    f.Tray.SetIconUsed(TOIconUsed::iuAnimate);
    QVERIFY(f.Tray.AnimateTimer().isActive());
    f.Show();

    QList<qint64> expected;
    for (int frame : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}) {
        f.Tray.AnimateTimerTick();
        expected.push_back(FFrames.Icon(frame).cacheKey());
    }
    QCOMPARE(f.IconKeys(), expected);
    QCOMPARE(f.Ops(), QList<Op>(expected.size(), Op::Icon));

    // A switch away stops the animation; the way back resumes at the frame it stopped at.
    f.Area.Clear();
    f.Tray.SetIconUsed(TOIconUsed::iuState);
    QVERIFY(!f.Tray.AnimateTimer().isActive());
    f.Tray.SetIconUsed(TOIconUsed::iuAnimate);
    QVERIFY(f.Tray.AnimateTimer().isActive());
    f.Tray.AnimateTimerTick();
    QCOMPARE(f.IconKeys(), (QList<qint64>{FStates.Icon(2).cacheKey(), FFrames.Icon(1).cacheKey(),
                                          FFrames.Icon(2).cacheKey()}));

    // While hidden the frames go on but are only stored; the add shows the current one.
    f.Tray.SetVisible(false);
    f.Area.Clear();
    f.Tray.AnimateTimerTick();
    f.Tray.AnimateTimerTick();
    QVERIFY(f.Area.Calls().empty());
    f.Tray.SetVisible(true);
    QCOMPARE(f.IconKeys(), QList<qint64>{FFrames.Icon(4).cacheKey()});
}

void TrayTest::animationWithoutFrames() {
    Fixture f;
    f.Tray.SetIconUsed(TOIconUsed::iuAnimate);
    f.Tray.SetVisible(true);
    QCOMPARE(f.IconKeys(), QList<qint64>{FAppIcon.cacheKey()});
    f.Area.Clear();
    f.Tray.AnimateTimerTick();
    f.Tray.AnimateTimerTick();
    QVERIFY(f.Area.Calls().empty());

    // An empty list keeps the frame at 0: the next list starts from its first frame.
    TImageList empty;
    f.Tray.SetAnimatedIcons(&empty);
    f.Tray.AnimateTimerTick();
    QCOMPARE(f.IconKeys(), QList<qint64>{FAppIcon.cacheKey()});
    f.Area.Clear();
    f.Tray.SetAnimatedIcons(&FFrames);
    for (int i = 0; i < 10; ++i)
        f.Tray.AnimateTimerTick();
    QCOMPARE(f.IconKeys().front(), FFrames.Icon(1).cacheKey());
    QCOMPARE(f.IconKeys().back(), FFrames.Icon(10).cacheKey());

    // A shorter list: the frame past its end goes back to the first.
    f.Area.Clear();
    f.Tray.SetAnimatedIcons(&FStates);
    f.Tray.AnimateTimerTick();
    QCOMPARE(f.IconKeys(), QList<qint64>{FStates.Icon(0).cacheKey()});
}

void TrayTest::animationRunsOnItsTimer() {
    Fixture f;
    f.Tray.SetAnimatedIcons(&FFrames);
    f.Tray.SetAnimatedInterval(1);
    QCOMPARE(f.Tray.AnimatedInterval(), 1);
    f.Show();
    QVERIFY(f.Area.Calls().empty());
    f.Tray.SetIconUsed(TOIconUsed::iuAnimate);
    QTRY_VERIFY(f.Area.Calls().size() >= 3);
    QCOMPARE(f.IconKeys()[2], FFrames.Icon(2).cacheKey());

    f.Tray.SetIconUsed(TOIconUsed::iuStatic);
    QVERIFY(!f.Tray.AnimateTimer().isActive());
}

void TrayTest::destroyedListsAndMenuAreForgotten() {
    Fixture f;
    auto states = std::make_unique<TImageList>();
    Fill(*states, 4, 45);
    auto frames = std::make_unique<TImageList>();
    Fill(*frames, 3, 60);
    auto menu = std::make_unique<TPopupMenu>();
    menu->setDefaultAction(menu->addAction("Open"));
    f.Tray.SetStateIcons(states.get());
    f.Tray.SetAnimatedIcons(frames.get());
    f.Tray.SetPopupMenu(menu.get());
    f.Tray.SetIconUsed(TOIconUsed::iuState);
    f.Tray.SetIconIndex(1);
    f.Show();

    states.reset();
    QCOMPARE(f.Tray.StateIcons(), nullptr);
    f.Tray.SetIconIndex(2);
    QCOMPARE(f.IconKeys(), QList<qint64>{FAppIcon.cacheKey()});

    frames.reset();
    QCOMPARE(f.Tray.AnimatedIcons(), nullptr);
    f.Area.Clear();
    f.Tray.AnimateTimerTick();
    QVERIFY(f.Area.Calls().empty());

    menu.reset();
    QCOMPARE(f.Tray.PopupMenu(), nullptr);
    QVERIFY(f.Area.Inject(QSystemTrayIcon::DoubleClick));
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Context));
    QTRY_COMPARE(f.Popups.size(), 1);
    QCOMPARE(f.DblClicks.size(), 1);
}

void TrayTest::singleClickAfterClickTime() {
    Fixture f;
    f.Show();
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Trigger));
    QTRY_VERIFY(f.Tray.ClickTimer().isActive());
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
    QTRY_COMPARE(f.Clicks.size(), 2);
    QTRY_VERIFY(!f.Tray.ClickTimer().isActive());
    QCOMPARE(f.Clicks.size(), 2);
}

void TrayTest::doubleClick_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("runs");

    QTest::newRow("no menu") << int(NoMenu) << 0;
    QTest::newRow("auto popup off") << int(AutoPopupOff) << 0;
    QTest::newRow("no default item") << int(NoDefaultItem) << 0;
    QTest::newRow("default item disabled") << int(DefaultDisabled) << 0;
    QTest::newRow("default item") << int(DefaultEnabled) << 1;
}

void TrayTest::doubleClick() {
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
    QTRY_COMPARE(f.DblClicks.size(), 1);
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
    QTRY_VERIFY(f.Tray.ClickTimer().isActive());
    f.Tray.ClickTimerTick();
    QCOMPARE(f.Clicks.size(), 1);
    QCOMPARE(openRuns, runs);
    QCOMPARE(f.DblClicks.size(), 1);
}

void TrayTest::rightPress_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<bool>("menuShown");

    QTest::newRow("no menu") << int(NoMenu) << false;
    QTest::newRow("auto popup off") << int(AutoPopupOff) << false;
    QTest::newRow("auto popup") << int(DefaultEnabled) << true;
}

void TrayTest::rightPress() {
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
    QTRY_COMPARE(f.Popups.size(), 1);
    QCOMPARE(f.Popups[0].Button, TMouseButton::mbRight);
    QCOMPARE(f.Popups[0].Sender, &f.Tray);
    QCOMPARE(f.Popups[0].At, QCursor::pos());
    QCOMPARE(shows, menuShown ? 1 : 0);
    QVERIFY(!menuUpAtPopup);
    QCOMPARE(openRuns, 0);
    QVERIFY(f.Clicks.empty() && f.DblClicks.empty());
}

void TrayTest::ignoredNotifications_data() {
    QTest::addColumn<int>("reason");

    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick);
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown);
}

void TrayTest::ignoredNotifications() {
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
    QTRY_VERIFY(f.Tray.ClickTimer().isActive());
    QVERIFY(f.DblClicks.empty() && f.Popups.empty());
    QCOMPARE(shows, 0);
    QCOMPARE(openRuns, 0);
    f.Tray.ClickTimerTick();
    QCOMPARE(f.Clicks.size(), 1);
    QVERIFY(f.Area.Calls().empty());
}

// The modifier keys held when an event is raised; a held mouse button is not one of them.
void TrayTest::shiftState_data() {
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("buttonHeld");
    QTest::addColumn<int>("shift");

    QTest::newRow("none") << int(Qt::NoModifier) << false << 0;
    QTest::newRow("shift") << int(Qt::ShiftModifier) << false << int(ssShift);
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << false << int(ssCtrl);
    QTest::newRow("alt") << int(Qt::AltModifier) << false << int(ssAlt);
    QTest::newRow("all three") << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)
                               << false << int(ssShift | ssCtrl | ssAlt);
    QTest::newRow("meta") << int(Qt::MetaModifier) << false << 0;
    QTest::newRow("left button") << int(Qt::NoModifier) << true << 0;
    QTest::newRow("left button with ctrl") << int(Qt::ControlModifier) << true << int(ssCtrl);
}

void TrayTest::shiftState() {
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
    QTRY_COMPARE(f.Popups.size(), 1);
    f.Tray.ClickTimerTick();
    QCOMPARE(f.Clicks.size(), 1);
    QCOMPARE(f.Clicks[0].Shift, shift);
    QCOMPARE(f.Popups[0].Shift, shift);

    if (buttonHeld)
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyRelease(&window, Qt::Key_A, Qt::NoModifier);
    QCOMPARE(GetShiftState().toInt(), 0);
}

void TrayTest::qtAreaWithoutTray() {
    QtNotifyArea area([] { return false; });
    area.SetIcon(FAppIcon);
    area.SetToolTip("tip");
    area.Show();
    QCOMPARE(area.Icon(), nullptr);
    QVERIFY(area.WaitsForTray());
    area.Hide();
    QVERIFY(!area.WaitsForTray());

    // The component goes on without one.
    auto tray = std::make_unique<TZorTray>(area);
    tray->SetVisible(true);
    tray->SetHint("Recording");
    tray->SetIconIndex(1);
    tray->SetVisible(false);
    tray.reset();
    QCOMPARE(area.Icon(), nullptr);
}

// A tray host that starts after the program gets the icon, with what it shows by then; one
// that starts after the icon was hidden again gets none.
void TrayTest::qtAreaTrayComesLate() {
    const QuietTrayWarnings quiet;
    bool hosted = false;
    int asked = 0;
    const auto check = [&hosted, &asked] {
        ++asked;
        return hosted;
    };
    QtNotifyArea area(check, std::chrono::milliseconds(1));
    TZorTray tray(area);
    tray.SetStaticIcon(FStaticIcon);
    tray.SetVisible(true);
    tray.SetHint("Recording COM1");
    QVERIFY(area.WaitsForTray());
    QTRY_VERIFY(asked > 3);
    QCOMPARE(area.Icon(), nullptr);

    hosted = true;
    QTRY_VERIFY(area.Icon() != nullptr);
    QVERIFY(area.Icon()->isVisible());
    QVERIFY(!area.WaitsForTray());
    QCOMPARE(area.Icon()->toolTip(), QString("Recording COM1"));
    QCOMPARE(area.Icon()->icon().cacheKey(), FStaticIcon.cacheKey());

    QtNotifyArea other(check, std::chrono::milliseconds(1));
    hosted = false;
    other.Show();
    QVERIFY(other.WaitsForTray());
    other.Hide();
    QVERIFY(!other.WaitsForTray());
    QCOMPARE(other.Icon(), nullptr);
}

void TrayTest::qtAreaKeepsOneIcon() {
    const QuietTrayWarnings quiet;
    QtNotifyArea area([] { return true; });
    const QIcon first = Solid(Qt::red);
    const QIcon second = Solid(Qt::green);
    area.SetIcon(first);
    area.SetToolTip("Waiting");
    QCOMPARE(area.Icon(), nullptr);

    area.Show();
    QSystemTrayIcon* icon = area.Icon();
    QVERIFY(icon != nullptr);
    QVERIFY(icon->isVisible());
    QVERIFY(!area.WaitsForTray());
    QCOMPARE(icon->icon().cacheKey(), first.cacheKey());
    QCOMPARE(icon->toolTip(), QString("Waiting"));
    QCOMPARE(icon->contextMenu(), nullptr);

    // A change touches only what it names.
    area.SetToolTip("Recording");
    QCOMPARE(icon->icon().cacheKey(), first.cacheKey());
    QCOMPARE(icon->toolTip(), QString("Recording"));
    area.SetIcon(second);
    QCOMPARE(icon->icon().cacheKey(), second.cacheKey());
    QCOMPARE(icon->toolTip(), QString("Recording"));

    // Hidden and shown again: the same icon, with what was set while hidden.
    area.Hide();
    QVERIFY(!icon->isVisible());
    area.SetToolTip("Stopped");
    area.Show();
    QCOMPARE(area.Icon(), icon);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), QString("Stopped"));
    QCOMPARE(icon->contextMenu(), nullptr);
}

void TrayTest::qtAreaForwardsActivations_data() {
    QTest::addColumn<int>("reason");

    QTest::newRow("trigger") << int(QSystemTrayIcon::Trigger);
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick);
    QTest::newRow("context") << int(QSystemTrayIcon::Context);
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick);
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown);
}

void TrayTest::qtAreaForwardsActivations() {
    QFETCH(int, reason);

    const QuietTrayWarnings quiet;
    QtNotifyArea area([] { return true; });
    QSignalSpy spy(&area, &NotifyArea::activated);
    area.SetIcon(FAppIcon);
    area.Show();
    emit area.Icon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].value<QSystemTrayIcon::ActivationReason>(),
             QSystemTrayIcon::ActivationReason(reason));
}

void TrayTest::trayOnQtArea() {
    const QuietTrayWarnings quiet;
    QtNotifyArea area([] { return true; });
    QList<Raised> popups;
    auto tray = std::make_unique<TZorTray>(area);
    tray->SetOnPopup(Fixture::Keep(popups));
    tray->SetHint("Recording COM1");
    tray->SetStaticIcon(FStaticIcon);
    tray->SetVisible(true);
    QSystemTrayIcon* icon = area.Icon();
    QVERIFY(icon != nullptr);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), QString("Recording COM1"));
    QCOMPARE(icon->icon().cacheKey(), FStaticIcon.cacheKey());

    emit icon->activated(QSystemTrayIcon::Context);
    QTRY_COMPARE(popups.size(), 1);
    QCOMPARE(popups[0].Button, TMouseButton::mbRight);

    // Deleted while its activation is on its way: nothing is raised on it.
    emit icon->activated(QSystemTrayIcon::Context);
    tray.reset();
    QVERIFY(!icon->isVisible());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(popups.size(), 1);
}

QTEST_MAIN(TrayTest)
#include "tray_test.moc"

#include "controls/image_list.h"
#include "controls/popup_menu.h"
#include "controls/zor_tray.h"
#include "controls/zor_tray_icon.h"
#include "fakes/recording_notify_area.h"
#include "platform/message_window.h"
#include "platform/notify_area.h"
#include "platform/registered_message.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPixmap>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace ostrel;
using test::RecordingNotifyArea;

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
    QList<Raised> Moves;

    Fixture() {
        Tray.SetOnClick(Keep(Clicks));
        Tray.SetOnDblClick(Keep(DblClicks));
        Tray.SetOnPopup(Keep(Popups));
        Tray.SetOnMouseMove([this](QObject* sender, TShiftState shift, int x, int y) {
            Moves.push_back({sender, TMouseButton::mbLeft, shift.toInt(), QPoint(x, y)});
        });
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

    // The icon each call carried.
    QList<qint64> IconKeys() const {
        QList<qint64> keys;
        for (const RecordingNotifyArea::Call& call : Area.Calls())
            keys.push_back(call.IconKey);
        return keys;
    }
};

// Keeps what the notify area posts.
class PostedMessages final : public MessageWindow {
public:
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        Posted.push_back({msg, wParam, lParam});
    }
    std::vector<WindowMessage> Posted;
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

    void registeredMessageByName();
    void registeredMessageFromManyThreads();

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
    void qtAreaKeepsOneIconPerId();
    void qtAreaPostsActivations_data();
    void qtAreaPostsActivations();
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

void TrayTest::registeredMessageByName() {
    const std::uint32_t alpha = RegisterWindowMessage("OstrelTest.Alpha");
    QVERIFY(alpha >= 0xC000 && alpha <= 0xFFFF);
    QCOMPARE(RegisterWindowMessage("OstrelTest.Alpha"), alpha);
    QCOMPARE(RegisterWindowMessage("ostreltest.ALPHA"), alpha);
    const std::uint32_t beta = RegisterWindowMessage("OstrelTest.Beta");
    QVERIFY(beta >= 0xC000 && beta <= 0xFFFF);
    QVERIFY(beta != alpha);
    QCOMPARE(TrayNotifyMessage(), RegisterWindowMessage("mirvtraynotifyiconmessage"));
    QCOMPARE(RegisterWindowMessage(QString()), 0u);
}

void TrayTest::registeredMessageFromManyThreads() {
    constexpr int Names = 300;
    constexpr int Threads = 8;
    std::vector<std::vector<std::uint32_t>> got(Threads, std::vector<std::uint32_t>(Names));
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([t, &got] {
                // Each thread walks the names in its own order.
                for (int i = 0; i < Names; ++i) {
                    const int name = (i * 7 + t * 37) % Names;
                    got[t][name] = RegisterWindowMessage(QString("OstrelTest.Thread.%1").arg(name));
                }
            });
        }
    }
    std::set<std::uint32_t> distinct;
    for (int name = 0; name < Names; ++name) {
        for (int t = 1; t < Threads; ++t)
            QCOMPARE(got[t][name], got[0][name]);
        QVERIFY(got[0][name] >= 0xC000 && got[0][name] <= 0xFFFF);
        distinct.insert(got[0][name]);
    }
    QCOMPARE(int(distinct.size()), Names);
}

void TrayTest::constructionAddsNothingDestructionDeletes() {
    RecordingNotifyArea area;
    quintptr id = 0;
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
        id = quintptr(static_cast<TZorTray*>(&tray));
    }
    QCOMPARE(area.Calls().size(), 1u);
    const RecordingNotifyArea::Call& deleted = area.Calls().front();
    QCOMPARE(deleted.Message, NIM_DELETE);
    QCOMPARE(deleted.Flags, 7u);
    QCOMPARE(deleted.Id, id);
}

void TrayTest::showAddsOnceHideDeletesOnce() {
    Fixture f;
    f.Tray.SetStateIcons(&FStates);
    f.Tray.SetIconUsed(TOIconUsed::iuState);
    f.Tray.SetIconIndex(2);
    f.Tray.SetHint("Recording COM1");
    QVERIFY(f.Area.Calls().empty());

    f.Tray.SetVisible(true);
    f.Tray.SetVisible(true);
    QCOMPARE(f.Area.Calls().size(), 1u);
    const RecordingNotifyArea::Call add = f.Area.Calls().front();
    QCOMPARE(add.Message, NIM_ADD);
    QCOMPARE(add.Flags, 7u);
    QCOMPARE(add.Tip, QString("Recording COM1"));
    QCOMPARE(add.IconKey, FStates.Icon(2).cacheKey());
    QCOMPARE(add.CallbackMessage, TrayNotifyMessage());
    QVERIFY(add.Window != nullptr);

    f.Area.Clear();
    f.Tray.SetVisible(false);
    f.Tray.SetVisible(false);
    QCOMPARE(f.Area.Calls().size(), 1u);
    QCOMPARE(f.Area.Calls().front().Message, NIM_DELETE);
    QCOMPARE(f.Area.Calls().front().Id, add.Id);
    QVERIFY(!f.Area.Shown(add.Id));

    // Shown again, it is added again with the same window and message.
    f.Area.Clear();
    f.Tray.SetVisible(true);
    QCOMPARE(f.Area.Calls().size(), 1u);
    QCOMPARE(f.Area.Calls().front().Message, NIM_ADD);
    QCOMPARE(f.Area.Calls().front().Window, add.Window);
}

// While shown: an unchanged value sends nothing, a changed one exactly the part it changes.
void TrayTest::settersWhileShown_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("calls");
    QTest::addColumn<std::uint32_t>("flags");

    QTest::newRow("hint same") << "hint" << false << 0 << 0u;
    QTest::newRow("hint changed") << "hint" << true << 1 << NIF_TIP;
    QTest::newRow("hint case only") << "hint case" << true << 1 << NIF_TIP;
    QTest::newRow("index same") << "index" << false << 0 << 0u;
    QTest::newRow("index changed") << "index" << true << 1 << NIF_ICON;
    QTest::newRow("used same") << "used" << false << 0 << 0u;
    QTest::newRow("used changed") << "used" << true << 1 << NIF_ICON;
    QTest::newRow("visible same") << "visible" << false << 0 << 0u;
    QTest::newRow("static icon, even the same") << "static" << false << 1 << NIF_ICON;
}

void TrayTest::settersWhileShown() {
    QFETCH(QString, property);
    QFETCH(bool, change);
    QFETCH(int, calls);
    QFETCH(std::uint32_t, flags);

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
    QCOMPARE(call.Message, NIM_MODIFY);
    QCOMPARE(call.Flags, flags);
    if (property == "index")
        QCOMPARE(call.IconKey, FStates.Icon(3).cacheKey());
    if (property == "used")
        QCOMPARE(call.IconKey, FStaticIcon.cacheKey());
    if (flags == NIF_TIP)
        QCOMPARE(call.Tip, f.Tray.Hint());
}

void TrayTest::hintIsCutTo63() {
    Fixture f;
    const QString longHint = QString("0123456789").repeated(10);
    f.Tray.SetHint(longHint);
    QCOMPARE(f.Tray.Hint(), longHint);
    f.Tray.SetVisible(true);
    QCOMPARE(f.Area.Calls().back().Tip, longHint.left(63));

    const QString otherHint = QString("abcdefghij").repeated(10);
    f.Tray.SetHint(otherHint);
    QCOMPARE(f.Area.Calls().back().Message, NIM_MODIFY);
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
    QCOMPARE(f.Area.Calls().size(), 1u);
    QCOMPARE(f.Area.Calls().front().IconKey, key);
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
    for (const RecordingNotifyArea::Call& call : f.Area.Calls()) {
        QCOMPARE(call.Message, NIM_MODIFY);
        QCOMPARE(call.Flags, NIF_ICON);
    }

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
    QVERIFY(f.Area.Inject(WM_LBUTTONDBLCLK));
    QVERIFY(f.Area.Inject(WM_RBUTTONDOWN));
    QTRY_COMPARE(f.Popups.size(), 1);
    QCOMPARE(f.DblClicks.size(), 1);
}

void TrayTest::singleClickAfterClickTime() {
    Fixture f;
    f.Show();
    QVERIFY(f.Area.Inject(WM_LBUTTONDOWN));
    QVERIFY(f.Area.Inject(WM_LBUTTONUP));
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
    QVERIFY(f.Area.Inject(WM_LBUTTONDOWN));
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

    for (std::uint32_t mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        QVERIFY(f.Area.Inject(mouse));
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
    QVERIFY(f.Area.Inject(WM_LBUTTONDOWN));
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

    QVERIFY(f.Area.Inject(WM_RBUTTONDOWN));
    QVERIFY(f.Area.Inject(WM_RBUTTONUP));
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
    QTest::addColumn<std::uint32_t>("mouse");

    QTest::newRow("left up") << WM_LBUTTONUP;
    QTest::newRow("right up") << WM_RBUTTONUP;
    QTest::newRow("right double click") << WM_RBUTTONDBLCLK;
    QTest::newRow("middle down") << WM_MBUTTONDOWN;
    QTest::newRow("middle up") << WM_MBUTTONUP;
    QTest::newRow("middle double click") << WM_MBUTTONDBLCLK;
    QTest::newRow("not a mouse message") << std::uint32_t(0x0100);
}

void TrayTest::ignoredNotifications() {
    QFETCH(std::uint32_t, mouse);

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

    // Messages arrive in order: once the move is seen, the one before it was handled.
    QVERIFY(f.Area.Inject(mouse));
    QVERIFY(f.Area.Inject(WM_MOUSEMOVE));
    QTRY_COMPARE(f.Moves.size(), 1);
    QCOMPARE(f.Moves[0].Sender, &f.Tray);
    QCOMPARE(f.Moves[0].At, QCursor::pos());
    QVERIFY(f.Clicks.empty() && f.DblClicks.empty() && f.Popups.empty());
    QVERIFY(!f.Tray.ClickTimer().isActive());
    QCOMPARE(shows, 0);
    QCOMPARE(openRuns, 0);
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
    QVERIFY(f.Area.Inject(WM_MOUSEMOVE));
    QVERIFY(f.Area.Inject(WM_RBUTTONDOWN));
    QTRY_COMPARE(f.Popups.size(), 1);
    QCOMPARE(f.Moves[0].Shift, shift);
    QCOMPARE(f.Popups[0].Shift, shift);

    if (buttonHeld)
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyRelease(&window, Qt::Key_A, Qt::NoModifier);
    QCOMPARE(GetShiftState().toInt(), 0);
}

void TrayTest::qtAreaWithoutTray() {
    QtNotifyArea area([] { return false; });
    PostedMessages window;
    NotifyIconData data{1, &window, NIF_MESSAGE | NIF_ICON | NIF_TIP, 0xC123, FAppIcon, "tip"};
    QVERIFY(!area.ShellNotifyIcon(NIM_ADD, data));
    QCOMPARE(area.IconFor(1), nullptr);
    QVERIFY(!area.ShellNotifyIcon(NIM_MODIFY, data));
    QVERIFY(!area.ShellNotifyIcon(NIM_DELETE, data));

    // The component goes on without one.
    auto tray = std::make_unique<TZorTray>(area);
    tray->SetVisible(true);
    tray->SetHint("Recording");
    tray->SetIconIndex(1);
    tray->SetVisible(false);
    tray.reset();
}

void TrayTest::qtAreaKeepsOneIconPerId() {
    const QuietTrayWarnings quiet;
    QtNotifyArea area([] { return true; });
    PostedMessages window;
    const QIcon first = Solid(Qt::red);
    const QIcon second = Solid(Qt::green);
    const QString longTip = QString("x").repeated(70);
    NotifyIconData data{1, &window, NIF_MESSAGE | NIF_ICON | NIF_TIP, 0xC123, first, longTip};

    QVERIFY(area.ShellNotifyIcon(NIM_ADD, data));
    QSystemTrayIcon* icon = area.IconFor(1);
    QVERIFY(icon != nullptr);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->icon().cacheKey(), first.cacheKey());
    QCOMPARE(icon->toolTip(), longTip.left(63));
    QCOMPARE(icon->contextMenu(), nullptr);

    QVERIFY(!area.ShellNotifyIcon(NIM_ADD, data));
    QCOMPARE(area.IconFor(1), icon);
    data.Id = 2;
    QVERIFY(area.ShellNotifyIcon(NIM_ADD, data));
    QVERIFY(area.IconFor(2) != nullptr && area.IconFor(2) != icon);

    // A change touches only what its flags name.
    data.Id = 1;
    data.Icon = second;
    data.Tip = "Recording";
    data.Flags = NIF_TIP;
    QVERIFY(area.ShellNotifyIcon(NIM_MODIFY, data));
    QCOMPARE(icon->icon().cacheKey(), first.cacheKey());
    QCOMPARE(icon->toolTip(), QString("Recording"));
    data.Tip = "Stopped";
    data.Flags = NIF_ICON;
    QVERIFY(area.ShellNotifyIcon(NIM_MODIFY, data));
    QCOMPARE(icon->icon().cacheKey(), second.cacheKey());
    QCOMPARE(icon->toolTip(), QString("Recording"));
    QCOMPARE(icon->contextMenu(), nullptr);

    data.Id = 3;
    QVERIFY(!area.ShellNotifyIcon(NIM_MODIFY, data));
    QVERIFY(!area.ShellNotifyIcon(NIM_DELETE, data));
    data.Id = 1;
    QVERIFY(area.ShellNotifyIcon(NIM_DELETE, data));
    QCOMPARE(area.IconFor(1), nullptr);
    QVERIFY(area.IconFor(2) != nullptr);
    QVERIFY(!area.ShellNotifyIcon(NIM_DELETE, data));
    QVERIFY(window.Posted.empty());
}

void TrayTest::qtAreaPostsActivations_data() {
    QTest::addColumn<std::uint32_t>("flags");
    QTest::addColumn<int>("reason");
    QTest::addColumn<std::uint32_t>("mouse"); // 0: nothing posted

    const std::uint32_t all = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    QTest::newRow("trigger") << all << int(QSystemTrayIcon::Trigger) << 0x0201u;
    QTest::newRow("double click") << all << int(QSystemTrayIcon::DoubleClick) << 0x0203u;
    QTest::newRow("context") << all << int(QSystemTrayIcon::Context) << 0x0204u;
    QTest::newRow("middle click") << all << int(QSystemTrayIcon::MiddleClick) << 0x0207u;
    QTest::newRow("unknown") << all << int(QSystemTrayIcon::Unknown) << 0u;
    QTest::newRow("no callback asked for")
        << (NIF_ICON | NIF_TIP) << int(QSystemTrayIcon::Trigger) << 0u;
}

void TrayTest::qtAreaPostsActivations() {
    QFETCH(std::uint32_t, flags);
    QFETCH(int, reason);
    QFETCH(std::uint32_t, mouse);

    const QuietTrayWarnings quiet;
    QtNotifyArea area([] { return true; });
    PostedMessages window;
    const NotifyIconData data{7, &window, flags, 0xC0DE, FAppIcon, "tip"};
    QVERIFY(area.ShellNotifyIcon(NIM_ADD, data));
    emit area.IconFor(7)->activated(QSystemTrayIcon::ActivationReason(reason));

    if (mouse == 0) {
        QVERIFY(window.Posted.empty());
        return;
    }
    QCOMPARE(window.Posted.size(), 1u);
    QCOMPARE(window.Posted[0].Msg, 0xC0DEu);
    QCOMPARE(window.Posted[0].WParam, std::uintptr_t(7));
    QCOMPARE(window.Posted[0].LParam, std::intptr_t(mouse));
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
    const auto id = quintptr(tray.get());
    QSystemTrayIcon* icon = area.IconFor(id);
    QVERIFY(icon != nullptr);
    QCOMPARE(icon->toolTip(), QString("Recording COM1"));
    QCOMPARE(icon->icon().cacheKey(), FStaticIcon.cacheKey());

    emit icon->activated(QSystemTrayIcon::Context);
    QTRY_COMPARE(popups.size(), 1);
    QCOMPARE(popups[0].Button, TMouseButton::mbRight);

    tray.reset();
    QCOMPARE(area.IconFor(id), nullptr);
}

QTEST_MAIN(TrayTest)
#include "tray_test.moc"

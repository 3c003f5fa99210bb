#include "controls/popup_menu.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/tray_fixture.h"

#include <QStyleHints>
#include <QSystemTrayIcon>

#include <memory>

using namespace ostrel;
using namespace ostrel::test;

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the rows
// for its namesake, which then runs once for each row.
class TrayTest : public QObject, private TrayPictures {
    Q_OBJECT

private slots:
    // Called once before the first test, so the tests share these pictures and their cache keys
    // and must leave them unaltered. A test that destroys a list makes its own.
    void initTestCase() { MakePictures(); }

    void constructionAddsNothingDestructionDeletes();
    void showAddsOnceHideDeletesOnce();
    void settersWhileShown_data();
    void settersWhileShown();
    void hintIsNeverCut();
    void iconChoice_data();
    void iconChoice();
    void warningMarkGoesOverAProblemsMark();
    void animationCyclesAndResumes();
    void animationWithoutFrames();
    void animationRunsOnItsTimer();
    void destroyedListsAndMenuAreForgotten();
};

// The inner scope ends the component while the area is still alive, so the call made by its
// destructor can be read afterwards. One Hide is expected even though the icon was never shown.
void TrayTest::constructionAddsNothingDestructionDeletes() {
    RecordingNotifyArea area;
    {
        TestTray tray(area);
        QVERIFY(area.Calls().empty());
        QVERIFY(!tray.ClickTimer().isActive());
        QVERIFY(!tray.AnimateTimer().isActive());
        // The expected wait comes from the platform's double-click setting, not from a fixed
        // number, so the test holds on desktops set differently.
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
    // Reading by position relies on the comparison above, which leaves the test on a mismatch:
    // entry 0 is the icon and entry 1 the tip.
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
    // The op column is read just for rows that expect a call; in rows with 0 calls it is a filler.
    // The "hint case" and "static" rows do not depend on the change column.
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
    // The state list supplies the picture in this test, yet storing a static icon still sends one
    // icon: the setter does not skip a repeated value.
    QTest::newRow("static icon, even the same") << "static" << false << 1 << int(Op::Icon);
}

void TrayTest::settersWhileShown() {
    QFETCH(QString, property);
    QFETCH(bool, change);
    QFETCH(int, calls);
    QFETCH(int, op);

    Fixture f;
    // These are the values that the "same" rows store again: state icons, index 1 and "Waiting".
    // The static icon is set as well because "used changed" switches to it and expects its key.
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
    // The record is empty here, so front() below must not be reached.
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

void TrayTest::hintIsNeverCut() {
    Fixture f;
    // 100 characters, stored while hidden and then sent with the add; both must come back whole.
    const QString longHint = QString("0123456789").repeated(10);
    f.Tray.SetHint(longHint);
    QCOMPARE(f.Tray.Hint(), longHint);
    f.Tray.SetVisible(true);
    QCOMPARE(f.Area.Calls()[1].Tip, longHint);

    const QString otherHint = QString("abcdefghij").repeated(10);
    f.Tray.SetHint(otherHint);
    QCOMPARE(f.Area.Calls().back().What, Op::ToolTip);
    QCOMPARE(f.Area.Calls().back().Tip, otherHint);

    f.Area.Clear();
    // Storing the same 100 characters again sends nothing, so the comparison with the stored hint
    // works on long text too.
    f.Tray.SetHint(otherHint);
    QVERIFY(f.Area.Calls().empty());
}

void TrayTest::iconChoice_data() {
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("staticSet");
    QTest::addColumn<bool>("listsSet");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected"); // "static", "state N", "frame N" or "application"

    // The first number is cast to TOIconUsed: 0 takes the static icon, 1 the state list at the
    // index, 2 the animation.
    QTest::newRow("static") << 0 << true << true << 0 << "static";
    QTest::newRow("static empty") << 0 << false << true << 0 << "application";
    QTest::newRow("state first") << 1 << true << true << 0 << "state 0";
    QTest::newRow("state last") << 1 << true << true << 3 << "state 3";
    // The list holds four icons, 0 to 3, so 4 is the first index outside it and falls back to the
    // application's icon, as -1 does below.
    QTest::newRow("state past the end") << 1 << true << true << 4 << "application";
    QTest::newRow("state negative") << 1 << true << true << -1 << "application";
    QTest::newRow("state without list") << 1 << true << false << 0 << "application";
    // The index of 3 is there to show that it does not pick the frame: the animation starts at 0.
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

    // The application's icon is the default, so rows expecting "application" match none of the
    // branches. "state 3" splits into the list's name and the index 3.
    qint64 key = FAppIcon.cacheKey();
    const QStringList words = expected.split(' ');
    if (words[0] == "static")
        key = FStaticIcon.cacheKey();
    else if (words[0] == "state")
        key = FStates.Icon(words[1].toInt()).cacheKey();
    else if (words[0] == "frame")
        key = FFrames.Icon(words[1].toInt()).cacheKey();
    // A single key proves that the setters before the add sent no icon of their own; the handle
    // must agree with what was sent.
    QCOMPARE(f.Area.IconKeys(), QList<qint64>{key});
    QCOMPARE(f.Tray.GetIconHandle().cacheKey(), key);
}

// A lost port while the line is silent: its mark shows, and the silence's warning over it.
void TrayTest::warningMarkGoesOverAProblemsMark() {
    Fixture f;
    f.Tray.SetStateIcons(&FStates);
    f.Tray.SetIconUsed(TOIconUsed::iuState);
    f.Tray.SetVisible(true);
    const QIcon problem = FStates.Icon(3);
    f.Tray.SetMarkIcon(problem);
    QCOMPARE(f.Tray.GetIconHandle().cacheKey(), problem.cacheKey());
    f.Tray.SetWarningMark(true);
    const QIcon shown = f.Tray.GetIconHandle();
    QVERIFY(shown.cacheKey() != problem.cacheKey());
    // A different key alone could belong to an identical-looking copy, so the pixels are compared
    // as well.
    QVERIFY(shown.pixmap(16).toImage() != problem.pixmap(16).toImage());
    // Taking the mark away leaves the warning on: the result is neither the earlier combination
    // nor the plain state icon.
    f.Tray.SetMarkIcon({});
    QVERIFY(f.Tray.GetIconHandle().cacheKey() != shown.cacheKey());
    QVERIFY(f.Tray.GetIconHandle().cacheKey() != FStates.Icon(0).cacheKey());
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
    // Showing the icon already used frame 0, so the first tick gives 1. With 11 frames, the tenth
    // gives 10, the eleventh wraps to 0 and the twelfth stops at 1.
    for (int frame : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}) {
        f.Tray.AnimateTimerTick();
        expected.push_back(FFrames.Icon(frame).cacheKey());
    }
    QCOMPARE(f.Area.IconKeys(), expected);
    QCOMPARE(f.Ops(), QList<Op>(expected.size(), Op::Icon));

    // A switch away stops the animation; the way back resumes at the frame it stopped at.
    f.Area.Clear();
    f.Tray.SetIconUsed(TOIconUsed::iuState);
    QVERIFY(!f.Tray.AnimateTimer().isActive());
    f.Tray.SetIconUsed(TOIconUsed::iuAnimate);
    QVERIFY(f.Tray.AnimateTimer().isActive());
    f.Tray.AnimateTimerTick();
    // State 2 comes from the switch away, frame 1 from the switch back without a tick, and frame 2
    // from the tick.
    QCOMPARE(f.Area.IconKeys(),
             (QList<qint64>{FStates.Icon(2).cacheKey(), FFrames.Icon(1).cacheKey(),
                            FFrames.Icon(2).cacheKey()}));

    // While hidden the frames go on but are only stored; the add shows the current one.
    f.Tray.SetVisible(false);
    f.Area.Clear();
    // Two ticks from frame 2 reach frame 4, which the add below must show.
    f.Tray.AnimateTimerTick();
    f.Tray.AnimateTimerTick();
    QVERIFY(f.Area.Calls().empty());
    f.Tray.SetVisible(true);
    QCOMPARE(f.Area.IconKeys(), QList<qint64>{FFrames.Icon(4).cacheKey()});
}

void TrayTest::animationWithoutFrames() {
    Fixture f;
    f.Tray.SetIconUsed(TOIconUsed::iuAnimate);
    f.Tray.SetVisible(true);
    QCOMPARE(f.Area.IconKeys(), QList<qint64>{FAppIcon.cacheKey()});
    f.Area.Clear();
    f.Tray.AnimateTimerTick();
    f.Tray.AnimateTimerTick();
    QVERIFY(f.Area.Calls().empty());

    // An empty list keeps the frame at 0: the next list starts from its first frame.
    TImageList empty;
    f.Tray.SetAnimatedIcons(&empty);
    f.Tray.AnimateTimerTick();
    QCOMPARE(f.Area.IconKeys(), QList<qint64>{FAppIcon.cacheKey()});
    f.Area.Clear();
    f.Tray.SetAnimatedIcons(&FFrames);
    // Ten ticks from frame 0 end at 10. The first recorded key is frame 1, so handing over the
    // list sent no icon by itself; the ticks did.
    for (int i = 0; i < 10; ++i)
        f.Tray.AnimateTimerTick();
    QCOMPARE(f.Area.IconKeys().front(), FFrames.Icon(1).cacheKey());
    QCOMPARE(f.Area.IconKeys().back(), FFrames.Icon(10).cacheKey());

    // A shorter list: the frame past its end goes back to the first.
    f.Area.Clear();
    // The frame stands at 10 and the new list has four icons, so the next tick cannot go to 11 and
    // shows 0.
    f.Tray.SetAnimatedIcons(&FStates);
    f.Tray.AnimateTimerTick();
    QCOMPARE(f.Area.IconKeys(), QList<qint64>{FStates.Icon(0).cacheKey()});
}

void TrayTest::animationRunsOnItsTimer() {
    Fixture f;
    f.Tray.SetAnimatedIcons(&FFrames);
    f.Tray.SetAnimatedInterval(1);
    QCOMPARE(f.Tray.AnimatedInterval(), 1);
    f.Show();
    QVERIFY(f.Area.Calls().empty());
    f.Tray.SetIconUsed(TOIconUsed::iuAnimate);
    OSTREL_TRY_VERIFY(f.Area.Calls().size() >= 3);
    QCOMPARE(f.Area.IconKeys()[2], FFrames.Icon(2).cacheKey());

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
    QCOMPARE(f.Area.IconKeys(), QList<qint64>{FAppIcon.cacheKey()});

    frames.reset();
    QCOMPARE(f.Tray.AnimatedIcons(), nullptr);
    f.Area.Clear();
    f.Tray.AnimateTimerTick();
    QVERIFY(f.Area.Calls().empty());

    menu.reset();
    QCOMPARE(f.Tray.PopupMenu(), nullptr);
    QVERIFY(f.Area.Inject(QSystemTrayIcon::DoubleClick));
    QVERIFY(f.Area.Inject(QSystemTrayIcon::Context));
    OSTREL_TRY_COMPARE(f.Popups.size(), 1);
    QCOMPARE(f.DblClicks.size(), 1);
}

OSTREL_WIDGET_TEST_MAIN(TrayTest)
#include "tray_test.moc"

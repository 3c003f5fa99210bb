/*
 * Checks when the tray says that the port is lost and that it is back. A Rig starts recording on a
 * real window and engine, hangs up or reopens the fake port, and moves the clock by hand; the
 * tests then compare the recorded tray messages. Ticks of the notice's timer are called directly,
 * except in the one test that leaves them to the timer itself. Recording has to be started before
 * the port is lost.
 */
#include "forms/port_loss_notice.h"
#include "forms/state_words.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

#include <vector>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Both texts hold the device path that Rig's portDevice returns, so the path must be changed in
// all three places together.
const QString Lost = QStringLiteral("! Ostrel\nНет связи с портом /dev/ttyUSB7");
const QString Back = QStringLiteral("Ostrel\nСвязь с портом /dev/ttyUSB7 восстановлена");

// The window recording from COM1 on /dev/ttyUSB7; the port is lost and back through the
// engine, time passes on the window's clock a second at a time, each second the notice's
// timer ticks as it would while it runs.
struct Rig {
    // Services() copies portDevice when a window is opened, and the Fixture's constructor has
    // already opened one without it. So the function is set first and the window opened anew, and
    // the notice is looked up only then, since the first window is gone.
    Rig() {
        f.portDevice = [](const QString&) { return QStringLiteral("/dev/ttyUSB7"); };
        f.Open();
        notice = f.main->findChild<TPortLossNotice*>();
    }
    void Start(TStartOrigin origin = TStartOrigin::User) {
        f.engine->ChangeState(TRecordCommand::rcStart, origin);
    }
    void Lose() { f.port->RequestHangup(); }
    // The engine's reconnect tick is called directly, so the port is back at once without waiting
    // for a real timer.
    void Return() {
        f.port->NextOpen = FakeCommPort::OpenOutcome::Opens;
        f.engine->ReconnectTimerTick();
    }
    // The clock moves before the tick, so the fifth tick already sees five seconds gone. When the
    // notice is not checking, only the clock moves, as a stopped timer would not tick.
    void Wait(int seconds) {
        for (int second = 0; second < seconds; ++second) {
            f.clock.AddSeconds(1);
            if (notice->Checking())
                notice->CheckTimerTick();
        }
    }

    Fixture f;
    // Owned by the window in f; another f.Open() would leave it dangling.
    TPortLossNotice* notice = nullptr;
};

} // namespace

class MainFormPortLossTest : public QObject {
    Q_OBJECT

private slots:
    void lossAndReturnAreSaidOnceAfterTheDelay();
    void theTimerSaysItWithoutATest();
    void aStartThatWaitsForItsDeviceIsNoLoss();
};

void MainFormPortLossTest::lossAndReturnAreSaidOnceAfterTheDelay() {
    // The steps below are built around this value: Wait4 stays under the delay, Wait4 with Wait1
    // just reaches it, Wait6 is past it.
    static_assert(TPortLossNotice::Delay == std::chrono::seconds(5), "the README says 5 s");
    enum Step { Lose, Return, Stop, Wait1, Wait4, Wait6 };
    const struct {
        const char* Name;
        std::vector<Step> Steps;
        QStringList Said;
    } cases[] = {
        {"lost longer than the delay", {Lose, Wait4, Wait1, Return, Wait6}, {Lost, Back}},
        {"a short flap", {Lose, Wait4, Return, Wait6}, {}},
        {"back for a moment within a loss",
         {Lose, Wait6, Return, Wait1, Lose, Wait6, Return, Wait6},
         {Lost, Back}},
        {"a cable that keeps flapping",
         {Lose, Wait4, Return, Wait1, Lose, Wait1, Return, Wait4, Lose, Wait1, Return, Wait6},
         {Lost, Back}},
        {"stopped while lost", {Lose, Wait6, Stop, Wait6}, {Lost}},
        {"stopped before the return was said", {Lose, Wait6, Return, Wait1, Stop, Wait6}, {Lost}},
        {"stopped within the delay", {Lose, Wait1, Stop, Wait6}, {}},
    };
    // In the flapping row the losses last 4, 1 and 1 seconds. None reaches the delay alone, yet
    // the loss is expected to be said, so a return shorter than the delay must not start the count
    // anew. Stopping the recording drops whatever has not been said yet.
    for (const auto& c : cases) {
        Rig rig;
        QVERIFY(rig.notice);
        rig.Start();
        for (const Step step : c.Steps) {
            switch (step) {
            case Lose:
                rig.Lose();
                break;
            case Return:
                rig.Return();
                break;
            case Stop:
                Activate(*rig.f.main, QStringLiteral("btnStop"));
                break;
            case Wait1:
                rig.Wait(1);
                break;
            case Wait4:
                rig.Wait(4);
                break;
            case Wait6:
                rig.Wait(6);
                break;
            }
        }
        QVERIFY2(rig.f.tray.Messages() == c.Said, c.Name);
        // Once a case is over the notice must be idle, with no check left running.
        QVERIFY2(!rig.notice->Checking(), c.Name);
        QVERIFY2(rig.f.dialogs.Errors.isEmpty(), c.Name);
    }

    // "Lost" comes while the port still is, and the panel keeps its words meanwhile.
    Rig rig;
    rig.Start();
    rig.Lose();
    rig.Wait(4);
    QVERIFY(rig.f.tray.Messages().isEmpty());
    rig.Wait(1);
    QCOMPARE(rig.f.tray.Messages(), QStringList{Lost});
    QCOMPARE(rig.f.Panel(0), PortLostText());
    // A long loss is not said a second time.
    rig.Wait(60);
    rig.Return();
    // The panel shows the return at once, while the tray waits out the delay again: nothing after
    // four seconds, the message after the fifth.
    QCOMPARE(rig.f.Panel(0), StateText(TRecordState::rsStarted));
    rig.Wait(4);
    QCOMPARE(rig.f.tray.Messages(), QStringList{Lost});
    rig.Wait(1);
    QCOMPARE(rig.f.tray.Messages(), (QStringList{Lost, Back}));
}

void MainFormPortLossTest::theTimerSaysItWithoutATest() {
    Rig rig;
    rig.Start();
    rig.Lose();
    QVERIFY(rig.notice->Checking());
    // The clock jumps over the whole delay and no tick is called here, so the message can come
    // only from the notice's own timer while the comparison below keeps retrying.
    rig.f.clock.AddSeconds(5);
    OSTREL_TRY_COMPARE(rig.f.tray.Messages(), QStringList{Lost});
    QVERIFY(!rig.notice->Checking());
}

void MainFormPortLossTest::aStartThatWaitsForItsDeviceIsNoLoss() {
    Rig rig;
    // Must be set before Start(), which tries to open the port.
    rig.f.port->NextOpen = FakeCommPort::OpenOutcome::Missing;
    rig.Start(TStartOrigin::Unattended);
    QVERIFY(rig.f.engine->DeviceAwaited() != PortAbsence::None);
    rig.Wait(60);
    rig.Return(); // the device has come for the first time
    QCOMPARE(rig.f.engine->DeviceAwaited(), PortAbsence::None);
    // Well past the delay, so a message that was merely held back would have come by now.
    rig.Wait(60);
    QVERIFY(rig.f.tray.Messages().isEmpty());
    QVERIFY(!rig.notice->Checking());

    // Once it has been there, losing it is a loss.
    rig.Lose();
    rig.Wait(6);
    QCOMPARE(rig.f.tray.Messages(), QStringList{Lost});
}

OSTREL_WIDGET_TEST_MAIN(MainFormPortLossTest)
#include "main_form_port_loss_test.moc"

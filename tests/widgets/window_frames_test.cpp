#include "controls/frame_pacer.h"
#include "controls/memo.h"
#include "controls/zor_tray.h"
#include "controls/zor_tray_icon.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

#include <QScrollBar>
#include <QtTest>

#include <map>
#include <memory>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Counts what the window's widgets draw: paint events per widget, and the window's flushes
// to the screen.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& window) : FWindow(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int Paints() const {
        int all = 0;
        for (const auto& [widget, count] : FPaints)
            all += count;
        return all;
    }
    int PaintsOf(const QWidget* widget) const {
        const auto found = FPaints.find(widget);
        return found == FPaints.end() ? 0 : found->second;
    }
    const std::map<const QWidget*, int>& PaintCounts() const { return FPaints; }
    int Flushes() const { return FFlushes; }
    void Reset() {
        FPaints.clear();
        FFlushes = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == &FWindow) {
            if (event->type() == QEvent::Paint)
                ++FPaints[widget];
            else if (event->type() == QEvent::UpdateRequest && widget == &FWindow)
                ++FFlushes;
        }
        return false;
    }

private:
    QWidget& FWindow;
    std::map<const QWidget*, int> FPaints;
    int FFlushes = 0;
};

// The real window on a real engine with a fake port, its frames given by the test.
class FramesFixture : public Fixture {
public:
    FramesFixture() { main->Frames().SetManual(true); }
};

QByteArray Record(int i) {
    return QByteArray::number(100000 + i) + " 12.03.04 09:15 201 01 84951234567 00:03:12";
}

} // namespace

class WindowFramesTest : public QObject {
    Q_OBJECT
private slots:
    void aBurstOfLinesIsDrawnInOneFrameWithTheLastLineInView();
    void idleTheWindowDrawsNothing();
    void statusAndTrayChangesAreShownOnceAFrame();
    void aChangeAfterAQuietSpellIsDrawnWithoutWaitingForAFrame();
};

// An idle window's clock tick wakes it once: its change waits for no frame timer of its own.
void WindowFramesTest::aChangeAfterAQuietSpellIsDrawnWithoutWaitingForAFrame() {
    TFramePacer frames;
    int drawn = 0;
    const int slot = frames.Register([&drawn] { ++drawn; });
    frames.Request(slot);
    QCoreApplication::processEvents();
    QCOMPARE(drawn, 1);
    QVERIFY(!frames.Pending());
}

void WindowFramesTest::aBurstOfLinesIsDrawnInOneFrameWithTheLastLineInView() {
    FramesFixture fixture;
    fixture.main->show();
    QVERIFY(ostrel::test::WindowExposed(fixture.main.get()));
    fixture.engine->ChangeState(TRecordCommand::rcStart);
    fixture.main->Frames().RunFrame();
    QCoreApplication::processEvents();
    // No caret blinking into the count.
    fixture.main->Memo->clearFocus();
    QCoreApplication::processEvents();

    PaintCounter counter(*fixture.main);
    // Each delivery handled by the loop on its own, as a device pouring out lines brings them.
    for (int i = 0; i < 500; ++i) {
        fixture.port->Deliver(Record(i));
        QCoreApplication::processEvents();
    }
    QCOMPARE(counter.Paints(), 0);
    QCOMPARE(counter.Flushes(), 0);

    fixture.main->Frames().RunFrame();
    QCoreApplication::processEvents();
    QVERIFY(counter.Flushes() <= 1);
    QCOMPARE(counter.PaintsOf(fixture.main->Memo->viewport()), 1);
    // One frame: the memo and the window behind it drawn once each, nothing else.
    for (const auto& [widget, paints] : counter.PaintCounts()) {
        QCOMPARE(paints, 1);
        const TMemo* memo = fixture.main->Memo;
        QVERIFY2(widget == fixture.main.get() || widget == memo || memo->isAncestorOf(widget),
                 widget->metaObject()->className());
    }
    const QStringList rows = fixture.main->Memo->VisibleRows();
    QVERIFY(!rows.isEmpty());
    // The rows end with the empty one after the last line end.
    QCOMPARE(rows.value(rows.size() - 2), QString::fromLatin1(Record(499)));
    const QScrollBar* bar = fixture.main->Memo->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(bar->maximum() > 0);
}

void WindowFramesTest::idleTheWindowDrawsNothing() {
    FramesFixture fixture;
    fixture.main->show();
    QVERIFY(ostrel::test::WindowExposed(fixture.main.get()));
    fixture.engine->ChangeState(TRecordCommand::rcStart);
    fixture.port->Deliver(Record(0));
    fixture.main->Frames().RunFrame();
    QCoreApplication::processEvents();
    fixture.main->Memo->clearFocus();
    QCoreApplication::processEvents();
    PaintCounter counter(*fixture.main);
    // Recording, no data: nothing to draw however often the loop runs (the clock ticks once
    // a second and is not among these).
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    QVERIFY(!fixture.main->Frames().Pending());
    QCOMPARE(counter.Paints(), 0);
}

// A disk refusing writes under a flood changes the status panel and the tray's hint with
// every dropped line.
void WindowFramesTest::statusAndTrayChangesAreShownOnceAFrame() {
    FramesFixture fixture;
    fixture.main->show();
    QVERIFY(ostrel::test::WindowExposed(fixture.main.get()));
    fixture.main->TrayIcon->SetVisible(true);
    fixture.main->ShowLogWriteFailure(QStringLiteral("Ошибка записи log-файла"));
    fixture.main->Frames().RunFrame();
    QCoreApplication::processEvents();
    fixture.main->Memo->clearFocus();
    QCoreApplication::processEvents();

    PaintCounter counter(*fixture.main);
    fixture.tray.Clear();
    for (int i = 1; i <= 100; ++i) {
        fixture.main->ShowDroppedBytes(i * 2048);
        QCoreApplication::processEvents();
    }
    // What the window says is current at once; only the drawing waits.
    const QString last = fixture.main->StatusBar->PanelText(0);
    QVERIFY(last.contains(QStringLiteral("204800")));
    QCOMPARE(fixture.main->TrayIcon->Hint(), last);
    QCOMPARE(counter.Paints(), 0);
    QVERIFY(fixture.tray.Calls().empty());

    fixture.main->Frames().RunFrame();
    QCoreApplication::processEvents();
    QCOMPARE(counter.PaintsOf(fixture.main->StatusBar), 1);
    QCOMPARE(fixture.tray.Calls().size(), std::size_t(1));
    QCOMPARE(fixture.tray.Calls().front().Tip, last);
}

OSTREL_WIDGET_TEST_MAIN(WindowFramesTest)
#include "window_frames_test.moc"

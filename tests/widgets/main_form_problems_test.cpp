#include "controls/image_list.h"
#include "controls/zor_tray.h"
#include "desktop/notify_area.h"
#include "engine/state_texts.h"
#include "forms/main_tool_bar.h"
#include "forms/status_widths.h"
#include "forms/status_zones.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/main_form_fixture.h"

#include <QCheckBox>
#include <QLoggingCategory>
#include <QToolTip>

#include <QUrl>
#include <numeric>

using namespace ostrel;
using namespace ostrel::test;

namespace {

QString StateHint(TMainStatusBar& bar) {
    MoveOver(bar, bar.PanelLeft(1) + 10);
    MoveOver(bar, 10);
    return bar.toolTip();
}

} // namespace

class MainFormProblemsTest : public QObject {
    Q_OBJECT

private slots:
    void trayMarksProblems_data();
    void trayMarksProblems();
    void statusPanelsHoldTheirTexts();
    void panelWidthsForLargerFonts();
    void withoutTrayHost();
    void trayHostThatGoesAway();
    void trayCommandsFromTheToolBar();
    void logFolderAndDayLog();
    void removedLogGoesToTheHintWithoutABox();
    void linkPanelsWithoutTarget();
    void settingsMistakesInTheStateHint();
    void aSecondStartTurnedAwayIsSaid();
};

void MainFormProblemsTest::trayMarksProblems_data() {
    QTest::addColumn<bool>("animate");
    QTest::newRow("state pictures") << false;
    QTest::newRow("animation") << true;
}

// The mark replaces whatever picture is in use while the problem lasts, and goes with it.
void MainFormProblemsTest::trayMarksProblems() {
    QFETCH(bool, animate);
    Fixture f(Fixture::Setup::Dialog);
    f.setup->cbxAnimate->setChecked(animate);
    f.setup->ApplySettings();
    f.Show();
    TZorTray& tray = *f.main->TrayIcon;
    const qint64 lost = f.main->imgStateTray->Icon(4).cacheKey();
    const qint64 failing = f.main->imgStateTray->Icon(5).cacheKey();
    Activate(*f.main, "btnStart");
    QVERIFY(tray.GetIconHandle().cacheKey() != lost);

    f.port->RequestHangup();
    QCOMPARE(tray.GetIconHandle().cacheKey(), lost);
    QCOMPARE(f.tray.LastIconKey(), lost);
    if (animate) {
        f.tray.Clear();
        QTest::qWait(3 * tray.AnimatedInterval());
        QCOMPARE(f.tray.LastIconKey(), lost);
    }
    f.engine->ReconnectTimerTick();
    QVERIFY(tray.GetIconHandle().cacheKey() != lost);

    // A log that takes no writes: its mark, and the whole reason in the tip.
    f.files.FailAppends();
    f.port->Deliver("lost for now");
    QCOMPARE(tray.GetIconHandle().cacheKey(), failing);
    const QString failure = f.Panel(0);
    QVERIFY(failure.size() > 63);
    QCOMPARE(f.tray.Calls().back().Tip.isEmpty() ? tray.Hint() : f.tray.Calls().back().Tip,
             failure);
    // Losing the port meanwhile does not hide that data is being lost.
    f.port->RequestHangup();
    QCOMPARE(tray.GetIconHandle().cacheKey(), failing);
    f.engine->ReconnectTimerTick();
    f.files.Heal();
    f.port->Deliver("written again");
    QVERIFY(tray.GetIconHandle().cacheKey() != failing);
    QVERIFY(tray.GetIconHandle().cacheKey() != lost);
    if (!animate)
        QCOMPARE(tray.GetIconHandle().cacheKey(), f.main->imgStateTray->Icon(2).cacheKey());
}

void MainFormProblemsTest::statusPanelsHoldTheirTexts() {
    Fixture f;
    f.Show();
    TMainStatusBar& bar = *f.main->StatusBar;
    int total = 0;
    for (int panel = 0; panel < bar.PanelCount(); ++panel)
        total += bar.Widths().at(std::size_t(panel));
    QCOMPARE(total, bar.width());
    // Each panel's zone starts just past its left edge.
    for (int panel = 1; panel < bar.PanelCount(); ++panel) {
        if (bar.Widths().at(std::size_t(panel)) > 0)
            QCOMPARE(int(StatusZoneAt(bar.PanelLeft(panel) + 2, bar.Widths())), panel + 1);
    }

    const struct {
        const char* Name;
        std::function<void()> Step;
    } steps[] = {
        {"stopped", [&] { f.engine->ShowState(); }},
        {"started", [&] { Activate(*f.main, "btnStart"); }},
        {"paused", [&] { Activate(*f.main, "btnPauseResume"); }},
        {"a day's pause",
         [&] {
             TDayFigures day = f.engine->DayFigures();
             day.PauseBytes = 99999999;
             f.main->ShowDayFigures(day);
         }},
        {"resumed", [&] { Activate(*f.main, "btnPauseResume"); }},
        {"port lost", [&] { f.port->RequestHangup(); }},
    };
    QStringList seen;
    for (const auto& step : steps) {
        step.Step();
        seen << f.Panel(0);
        QVERIFY2(!bar.PanelTextCut(0), step.Name);
        QVERIFY2(!StateHint(bar).contains(f.Panel(0)), step.Name);
    }
    QCOMPARE(seen,
             (QStringList{StateText(TRecordState::rsStopped), StateText(TRecordState::rsStarted),
                          PausedText(0), PausedText(99999999), StateText(TRecordState::rsResumed),
                          PortLostText()}));
    QVERIFY(!bar.PanelTextCut(1));
    QVERIFY(!bar.PanelTextCut(2));
    // The day's log file's name is whole.
    QCOMPARE(f.Panel(3), QStringLiteral("ATS_20040305.log"));
    QVERIFY(!bar.PanelTextCut(3));

    // A text no width holds is in the panel's hint, whole.
    f.engine->ReconnectTimerTick();
    f.files.FailAppends();
    f.port->Deliver("lost for now");
    QVERIFY(bar.PanelTextCut(0));
    QVERIFY2(StateHint(bar).startsWith(f.Panel(0) + u'\n'), qPrintable(StateHint(bar)));
}

// The bar keeps its width whatever the font; the log panel gives way only down to its least.
void MainFormProblemsTest::panelWidthsForLargerFonts() {
    for (int pixels : {11, 14, 20}) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const TMainStatusBar::TPanelWidths widths = StatusPanelWidths(metrics, {});
        QCOMPARE(std::accumulate(widths.begin(), widths.end(), 0), 472);
        QVERIFY(widths[0] >= 130);
        QVERIFY(widths[3] >= 80);
        QVERIFY(widths[1] >= metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 7);
        QVERIFY(widths[2] >= metrics.horizontalAdvance(QStringLiteral("00.00.0000")) + 7);
        QCOMPARE(widths[4] + widths[5] + widths[6], 60);
    }
}

// The host of the tray comes after the program: until then minimising minimises and the
// state's hint says why; after, the window goes to the tray again.
void MainFormProblemsTest::withoutTrayHost() {
    Fixture f(Fixture::Setup::Dialog);
    f.tray.HostMissing = true;
    f.tray.Show();
    f.setup->ApplySettings();
    f.Show();
    TMainStatusBar& bar = *f.main->StatusBar;
    // Said once by itself, a few seconds after the window came.
    OSTREL_TRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("трея) нет")));
    QToolTip::hideText();
    QVERIFY(StateHint(bar).contains(QStringLiteral("трея) нет")));

    f.main->pmiMinimize->trigger();
    QVERIFY(f.main->isMinimized());
    QCoreApplication::processEvents();
    QVERIFY(f.main->isVisible());
    f.main->pmiRestore->trigger();

    f.tray.HostMissing = false;
    f.tray.Show(); // as the notify area does once a host comes
    QVERIFY(!StateHint(bar).contains(QStringLiteral("трея) нет")));
    f.main->pmiMinimize->trigger();
    OSTREL_TRY_VERIFY(!f.main->isVisible());
    QVERIFY(f.tray.Inject(QSystemTrayIcon::Trigger));
    OSTREL_TRY_VERIFY(f.main->isVisible());

    // With the tray option off there is nothing missing to speak of.
    f.setup->cbxSysTray->setChecked(false);
    f.setup->ApplySettings();
    f.tray.HostMissing = true;
    QVERIFY(!StateHint(bar).contains(QStringLiteral("трея) нет")));
}

// A tray host that ends (a panel that crashes or restarts) leaves Qt's icon "visible", waiting
// to dock again; meanwhile no icon can bring a hidden window back.
void MainFormProblemsTest::trayHostThatGoesAway() {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect=false"));
    bool hosted = true;
    QtNotifyArea area([&hosted] { return hosted; });
    QPixmap picture(16, 16);
    picture.fill(Qt::green);
    area.SetIcon(QIcon(picture));
    area.Show();
    QVERIFY(area.IsShown());
    hosted = false;
    QVERIFY(!area.IsShown());
    hosted = true;
    QVERIFY(area.IsShown());
    QLoggingCategory::setFilterRules(QString());
}

void MainFormProblemsTest::trayCommandsFromTheToolBar() {
    Fixture f;
    QCOMPARE(f.main->ToolBar->contextMenuPolicy(), Qt::ActionsContextMenu);
    const QList<QAction*> offered = f.main->ToolBar->actions();
    for (QAction* item : f.main->pmuTray->actions())
        QVERIFY2(offered.contains(item), qPrintable(item->text()));
    QVERIFY(offered.contains(f.main->pmiOpenFolder));
    QVERIFY(offered.contains(f.main->pmiStart));
}

void MainFormProblemsTest::logFolderAndDayLog() {
    Fixture f;
    f.Show();
    // Before the first start there is no folder and no log yet: said, nothing opened.
    f.main->pmiOpenFolder->trigger();
    f.main->pmiOpenLog->trigger();
    QCOMPARE(f.shell.Opened, QStringList());
    QCOMPARE(f.dialogs.Errors.size(), 2);
    QVERIFY2(f.dialogs.Errors[1].contains(QStringLiteral("ATS_20040305.log")),
             qPrintable(f.dialogs.Errors[1]));

    Activate(*f.main, "btnStart");
    f.main->pmiOpenFolder->trigger();
    f.main->pmiOpenLog->trigger();
    QCOMPARE(f.shell.Opened,
             (QStringList{
                 QUrl::fromLocalFile(f.dir.Path() + QStringLiteral("/LogFiles")).toString(),
                 QUrl::fromLocalFile(f.LogBase("20040305") + QStringLiteral(".log")).toString()}));
    QCOMPARE(f.dialogs.Errors.size(), 2);
}

void MainFormProblemsTest::removedLogGoesToTheHintWithoutABox() {
    Fixture f;
    f.Show();
    Activate(*f.main, "btnStart");
    f.port->Deliver("before");
    const QString log = f.LogBase("20040305") + QStringLiteral(".log");
    QVERIFY(QFile::remove(log));
    f.port->Deliver("after");
    const auto hint = [&f] {
        MoveOver(*f.main->StatusBar, 60);
        return f.main->StatusBar->Hint();
    };
    QTRY_VERIFY_WITH_TIMEOUT(hint().contains(log), Patience());
    QVERIFY2(f.dialogs.Errors.isEmpty(), qPrintable(f.dialogs.Errors.join(u'\n')));
    QCOMPARE(f.engine->State(), TRecordState::rsStarted);
    QVERIFY(QFile::exists(log));
}

// A link panel with nowhere to go takes no room: the log file's panel has it.
void MainFormProblemsTest::linkPanelsWithoutTarget() {
    Fixture f;
    f.Show();
    TMainStatusBar& bar = *f.main->StatusBar;
    const auto panelImage = [&bar](int panel) {
        return bar.grab(bar.PanelRect(panel)).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto blankImage = [&](int panel) {
        const TMainStatusBar::TDrawPanelEvent draw = bar.OnDrawPanel();
        bar.SetOnDrawPanel({});
        const QImage image = panelImage(panel);
        bar.SetOnDrawPanel(draw);
        return image;
    };
    QCOMPARE(bar.Widths()[4], 0);
    QCOMPARE(bar.Widths()[5], 0);
    QCOMPARE(bar.PanelLeft(6), bar.width() - bar.Widths()[6]);
    const struct {
        int X;
        bool Hand;
        TStatusZone Zone;
    } noLinks[] = {{420, false, TStatusZone::LogFile},
                   {440, false, TStatusZone::LogFile},
                   {460, true, TStatusZone::About},
                   {bar.PanelLeft(3) + 5, false, TStatusZone::LogFile}};
    for (const auto& place : noLinks) {
        MoveOver(bar, place.X);
        QCOMPARE(bar.cursor().shape() == Qt::PointingHandCursor, place.Hand);
        QCOMPARE(StatusZoneAt(place.X, bar.Widths()), place.Zone);
    }
    QVERIFY(panelImage(6) != blankImage(6));

    TAppLinks links = f.main->Links();
    links.HomePageSite = QStringLiteral("http://example.org");
    f.main->SetLinks(links);
    QCOMPARE(bar.Widths()[4], 20);
    QCOMPARE(bar.Widths()[5], 0);
    MoveOver(bar, bar.PanelLeft(4) + 5);
    QCOMPARE(bar.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(panelImage(4) != blankImage(4));
}

// A value the window cannot take is said once in the state panel's hint, also after the dialog
// has read the file again; -1 is no mistake.
void MainFormProblemsTest::settingsMistakesInTheStateHint() {
    Fixture f;
    WriteFile(f.SettingsFile(),
              "[Port]\ncmbPortSpeed_ItemIndex=115200\ncmbStopBits_ItemIndex=-1\n");
    f.Open(Fixture::Setup::Dialog);
    f.Show();
    TMainStatusBar& bar = *f.main->StatusBar;
    const QString said = QStringLiteral("Файл настроек ") + f.SettingsFile() +
                         QStringLiteral(": [Port] cmbPortSpeed_ItemIndex=115200 — нет в списке; "
                                        "взято значение по умолчанию 6 (9600)");
    QCOMPARE(StateHint(bar).count(said), 1);
    f.setup->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.setup.get()));
    f.setup->hide();
    Activate(*f.main, "btnStart");
    QCOMPARE(StateHint(bar).count(QStringLiteral("[Port]")), 1);
    QVERIFY(!StateHint(bar).contains(QStringLiteral("cmbStopBits")));
}

// A second start comes to a window hidden in the tray: the window comes forward and says in a
// balloon which settings file the start had, and the state panel's hint keeps it; no box.
void MainFormProblemsTest::aSecondStartTurnedAwayIsSaid() {
    Fixture f(Fixture::Setup::Dialog);
    f.Show();
    f.main->pmiMinimize->trigger();
    OSTREL_TRY_VERIFY(!f.main->isVisible() || f.main->isMinimized());
    TMainStatusBar& bar = *f.main->StatusBar;
    const QString other = QStringLiteral("/home/ivan/участок 2.ini");
    f.main->SayASecondStartTurnedAway(other);
    OSTREL_TRY_VERIFY(f.main->isVisible() && !f.main->isMinimized());
    const QString said = QStringLiteral("Отклонён второй запуск: программа уже открыта в этом "
                                        "окне\nФайл настроек того запуска: ") +
                         other;
    OSTREL_TRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().endsWith(said), qPrintable(QToolTip::text()));
    QVERIFY2(QToolTip::text().startsWith(f.clock.Now().toString(QStringLiteral("hh:mm"))),
             qPrintable(QToolTip::text()));
    QVERIFY(!QApplication::activeModalWidget());
    QToolTip::hideText();
    QCOMPARE(StateHint(bar).count(said), 1);

    // One that named no file (an older copy's) is said too; the hint keeps the last.
    f.main->SayASecondStartTurnedAway(QString());
    OSTREL_TRY_VERIFY(QToolTip::isVisible() &&
                      QToolTip::text().endsWith(QStringLiteral(
                          "Отклонён второй запуск: программа уже открыта в этом окне")));
    QToolTip::hideText();
    QVERIFY(!StateHint(bar).contains(other));
}

OSTREL_WIDGET_TEST_MAIN(MainFormProblemsTest)
#include "main_form_problems_test.moc"

// The windows with the English translation installed: what they show is English, what they
// store is what the Russian windows store.
#include "app/program_translations.h"
#include "controls/find_bar.h"
#include "controls/memo.h"
#include "controls/popup_menu.h"
#include "controls/radio_group.h"
#include "engine/state_texts.h"
#include "forms/main_tool_bar.h"
#include "settings/setting_keys.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "text/code_page.h"
#include "widgets/main_form_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <optional>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Installed for the life of the object, as the program installs it before any window.
struct English {
    English() { Translations.Install(); }
    // A fixed locale keeps the expected words, dates and times independent of the machine's own.
    // The object has to exist before the windows are built, so the tests declare it ahead of the
    // Fixture or of the reopening.
    ProgramTranslations Translations{QLocale(QLocale::English, QLocale::UnitedStates)};
};

// Every text the window tree shows: captions, items, tab names, tool tips, placeholders, and
// the texts of the actions of its widgets and menus. What the user typed is not among them.
QStringList ShownTexts(const QWidget& window) {
    QStringList texts{window.windowTitle()};
    // findChildren() goes through all levels, hidden widgets included, but leaves out the window
    // itself, which is therefore put in front.
    QList<const QWidget*> widgets = window.findChildren<const QWidget*>();
    widgets.prepend(&window);
    for (const QWidget* widget : widgets) {
        texts << widget->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            texts << group->title();
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            texts << edit->placeholderText();
        if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            for (int item = 0; item < list->count(); ++item)
                texts << list->itemText(item);
        }
        if (const auto* pages = qobject_cast<const QTabWidget*>(widget)) {
            for (int page = 0; page < pages->count(); ++page)
                texts << pages->tabText(page);
        }
        // A menu is a widget too, so the items of the menus found in the tree are read here.
        // Separators have no text and fall out below.
        for (const QAction* action : widget->actions())
            texts << action->text() << action->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

// The texts the windows take from the layers below, which have their own translations.
QStringList BorrowedTexts() {
    // Asked anew at each call, so the list is in whatever language is installed at that moment.
    QStringList texts{PortLostText()};
    for (TRecordState state : {TRecordState::rsStopped, TRecordState::rsPaused,
                               TRecordState::rsResumed, TRecordState::rsStarted})
        texts << StateText(state);
    for (SetupSetting list :
         {SetupSetting::PortNumber, SetupSetting::PortSpeed, SetupSetting::DataBits,
          SetupSetting::PortParity, SetupSetting::StopBits, SetupSetting::FlowControl})
        texts << PortListItems(list);
    texts << CodePageNames();
    return texts;
}

// The window's own texts that are still Russian.
QStringList RussianLeft(const QWidget& window) {
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    const QStringList borrowed = BorrowedTexts();
    QStringList left;
    for (const QString& text : ShownTexts(window)) {
        // Only a text equal to a borrowed one as a whole is let through. A caption with a borrowed
        // word inside a longer Russian text is still reported.
        if (text.contains(cyrillic) && !borrowed.contains(text))
            left << text;
    }
    left.removeDuplicates();
    return left;
}

// A macro, because QVERIFY2 returns from the function it stands in: here that is the test itself,
// which stops at the failure and is reported with its own line.
#define NoRussianLeft(window)                                                                      \
    do {                                                                                           \
        const QStringList left = RussianLeft(window);                                              \
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(" | "))));                    \
    } while (false)

QString HintAt(TMainStatusBar& bar, int panel, int offset) {
    // From another zone first, so that the hint is set anew.
    MoveOver(bar, bar.PanelLeft(panel == 1 ? 2 : 1) + 10);
    MoveOver(bar, bar.PanelLeft(panel) + offset);
    return bar.Hint();
}

// The captions of the memo's context menu, read while it is open.
QStringList MemoMenuCaptions(TMemo& memo) {
    QStringList captions;
    // Queued before the event is sent, because sending it does not return while the menu is open:
    // the timer fires inside the menu's own loop. The menu has to be closed there, or the test
    // would hang. If no menu is open, the list stays empty and the caller's comparison fails.
    QTimer::singleShot(0, [&captions] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction* action : menu->actions())
            captions << action->text();
        menu->close();
    });
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo.viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo.viewport(), &event);
    return captions;
}

} // namespace

class EnglishWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void mainWindowAndTrayMenu();
    void statusHintsAndAbout();
    void messages();
    void findBarAndMemoMenu();
    void settingsDialog();
    void storedSettingsDoNotFollowTheLanguage();
};

void EnglishWindowsTest::mainWindowAndTrayMenu() {
    English english;
    Fixture f;
    f.Show();
    const TfrmMain& main = *f.main;
    const struct {
        const TToolButton* Button;
        const char* Caption;
        const char* Hint;
    } buttons[] = {
        {main.btnSave, "Save", ""},
        {main.btnSetup, "  Settings  ", ""},
        {main.btnStart, "Start", "Open the port\nand start recording the log"},
        {main.btnPauseResume, "Pause", "Pause recording the log"},
        {main.btnStop, "Stop", "Close the port\nand stop recording the log"},
        {main.btnQuit, "Exit", ""},
    };
    for (const auto& each : buttons) {
        QCOMPARE(each.Button->text(), QString::fromUtf8(each.Caption));
        QCOMPARE(each.Button->toolTip(), QString::fromUtf8(each.Hint));
        // The buttons keep the design's size: the caption has to fit it.
        QVERIFY2(each.Button->sizeHint().width() <= each.Button->width(), each.Caption);
    }
    QStringList items;
    for (const QAction* item : main.pmuTray->actions())
        items << item->text();
    QCOMPARE(items, (QStringList{"Settings...", "", "Start", "Pause", "Stop", "", "Open Log Folder",
                                 "Open Today's Log", "", "Restore", "Minimize", "", "Close"}));
    NoRussianLeft(main);

    // The look of the paused state is worded when it is shown.
    Activate(*f.main, "btnStart");
    Activate(*f.main, "btnPauseResume");
    QCOMPARE(main.btnPauseResume->text(), QStringLiteral("Resume"));
    QCOMPARE(main.btnPauseResume->toolTip(), QStringLiteral("Resume recording the log"));
    QCOMPARE(main.pmiPauseResume->text(), QStringLiteral("Resume"));
    f.port->Deliver("abc");
    QCOMPARE(f.Panel(0), QStringLiteral("Paused - bytes not logged: 3"));
    // A count as long as a day's makes it still fits beside the log's whole name.
    TDayFigures day = f.engine->DayFigures();
    day.PauseBytes = 99999999;
    f.main->ShowDayFigures(day);
    QCOMPARE(f.Panel(0), QStringLiteral("Paused - bytes not logged: 99999999"));
    QVERIFY(!main.StatusBar->PanelTextCut(0));
    // A command the state cannot take is disabled and still says what it does.
    QVERIFY(!main.btnStart->isEnabled());
    QVERIFY(!main.pmiStart->isEnabled());
    QCOMPARE(main.btnStart->toolTip(),
             QStringLiteral("Open the port\nand start recording the log"));
    QCOMPARE(main.pmiStart->toolTip(), main.btnStart->toolTip());
    // The English states leave the log's panel room for the day's whole name.
    QVERIFY2(f.Panel(3).endsWith(QStringLiteral(".log")), qPrintable(f.Panel(3)));
    QVERIFY2(!main.StatusBar->PanelTextCut(3), qPrintable(f.Panel(3)));
    NoRussianLeft(main);
}

// The clock stands at Friday, 5 March 2004, 14:05:09.
void EnglishWindowsTest::statusHintsAndAbout() {
    English english;
    Fixture f;
    f.Show();
    f.main->SetLinks({QStringLiteral("http://example.org"), QStringLiteral("/p.html"),
                      QStringLiteral("author@example.org"), DefaultAppLinks().AboutCredit});
    TMainStatusBar& bar = *f.main->StatusBar;
    QCOMPARE(HintAt(bar, 0, 10).section(u'\n', 0, 0), QStringLiteral("Port COM1: /dev/ttyS0"));
    QCOMPARE(HintAt(bar, 1, 1), QStringLiteral("2:05 PM"));
    QCOMPARE(HintAt(bar, 2, 1), QStringLiteral("Friday, March 5, 2004"));
    // The date panel in the English form; the files' dates keep theirs.
    OSTREL_TRY_COMPARE(f.Panel(2), QStringLiteral("03/05/2004"));
    QVERIFY(!bar.PanelTextCut(2));
    QCOMPARE(HintAt(bar, 4, 2), QStringLiteral("Home page\nhttp://example.org"));
    QCOMPARE(HintAt(bar, 5, 2), QStringLiteral("Write to the author\nauthor@example.org"));
    QCOMPARE(HintAt(bar, 6, 2), QStringLiteral("About"));

    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.PanelLeft(6) + 5, 10));
    QCOMPARE(f.dialogs.Messages,
             QStringList{"About|Ostrel\r\nVersion 1.1\r\n\r\nOstrel: records serial port data "
                         "into log files"});
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.PanelLeft(5) + 5, 10));
    QCOMPARE(f.shell.Opened.size(), 1);
    QVERIFY2(QUrl(f.shell.Opened.first())
                 .query(QUrl::FullyDecoded)
                 .endsWith(QStringLiteral("Review of \"Ostrel\" (version 1.1)")),
             qPrintable(f.shell.Opened.first()));
}

// Recording is never started here, so there is no log to open yet. The error count goes 1, 2, 3:
// each command adds exactly one message.
void EnglishWindowsTest::messages() {
    English english;
    Fixture f;
    f.Show();
    Activate(*f.main, "pmiOpenFolder");
    QCOMPARE(f.dialogs.Errors.size(), 1);
    // Only the beginning is compared, because the rest depends on the temporary folder's path.
    QVERIFY2(f.dialogs.Errors.first().startsWith(QStringLiteral("The log folder \"")),
             qPrintable(f.dialogs.Errors.first()));
    Activate(*f.main, "pmiOpenLog");
    QCOMPARE(f.dialogs.Errors.size(), 2);
    QVERIFY2(f.dialogs.Errors.last().startsWith(QStringLiteral("Today's log \"")),
             qPrintable(f.dialogs.Errors.last()));

    // A folder that is not there takes no file.
    f.dialogs.SaveAnswers.push_back(f.dir.File(QStringLiteral("missing/saved.txt")));
    Activate(*f.main, "btnSave");
    // The filter's words are translated, while the suffix given to new files stays the same in
    // every language.
    QCOMPARE(f.dialogs.LastFilter, QStringLiteral("Text files (*.txt)"));
    QCOMPARE(f.dialogs.LastSuffix, QStringLiteral("txt"));
    QCOMPARE(f.dialogs.Errors.size(), 3);
    QVERIFY2(f.dialogs.Errors.last().startsWith(QStringLiteral("Cannot save the file \"")),
             qPrintable(f.dialogs.Errors.last()));
}

void EnglishWindowsTest::findBarAndMemoMenu() {
    English english;
    Fixture f;
    f.Show();
    TFindBar& bar = *f.main->FindBar;
    // The shortcut is sent to the memo, so the focus is put there first, as when a user reads the
    // log.
    f.main->Memo->setFocus();
    QTest::keyClick(f.main->Memo, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar.isVisible());
    QCOMPARE(bar.MatchCase()->text(), QStringLiteral("Match case"));
    QCOMPARE(bar.Up()->toolTip(), QStringLiteral("Find previous (Shift+F3)"));
    QCOMPARE(bar.Down()->toolTip(), QStringLiteral("Find next (F3)"));
    NoRussianLeft(bar);
    // A word the memo does not hold, so that the search has to end with the message for a failed
    // one.
    bar.Text()->insert(QStringLiteral("nowhere"));
    QTest::keyClick(bar.Text(), Qt::Key_Return);
    QCOMPARE(bar.Outcome(), QStringLiteral("Not found"));
    // Every part of the bar gets its room within the memo's width.
    for (const QWidget* part : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Direct children only: the inner pieces of the bar's controls are laid out by those
        // controls. The class name tells which part was too narrow.
        QVERIFY2(part->width() >= part->minimumSizeHint().width(), part->metaObject()->className());
    }

    QCOMPARE(MemoMenuCaptions(*f.main->Memo),
             (QStringList{"Cut", "Copy", "Paste", "Delete", "", "Select All"}));
}

void EnglishWindowsTest::settingsDialog() {
    English english;
    Fixture f(Fixture::Setup::Dialog);
    TfrmSetup& setup = *f.setup;
    setup.show();
    QVERIFY(ostrel::test::WindowExposed(&setup));
    QStringList tabs;
    for (int page = 0; page < setup.PageControl->count(); ++page)
        tabs << setup.PageControl->tabText(page);
    QCOMPARE(tabs, (QStringList{"General", "Port", "Log", "Alerts"}));
    QCOMPARE(setup.btnCancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(setup.btnApply->text(), QStringLiteral("Apply"));
    QCOMPARE(setup.cbxSysTray->text(), QStringLiteral("Minimize to tray"));
    QCOMPARE(setup.rgpLogName->Items().last(), QStringLiteral("month, year, day"));
    // The lists' words are the interface's, and the copy says what it holds.
    QStringList parity;
    for (int item = 0; item < setup.cmbPortParity->count(); ++item)
        parity << setup.cmbPortParity->itemText(item);
    QCOMPARE(parity, (QStringList{"None", "Odd", "Even", "Mark (1)", "Space (0)"}));
    QCOMPARE(setup.cmbFlowControl->itemText(0), QStringLiteral("None"));
    QCOMPARE(setup.cbxDoubleLog->text(),
             QStringLiteral("Copy of the window's text (.txt) beside the log"));
    QVERIFY(setup.cbxDoubleLog->toolTip().contains(QStringLiteral("edits typed into it")));
    QVERIFY(setup.cbxDoubleLog->sizeHint().width() <= setup.cbxDoubleLog->width());
    NoRussianLeft(setup);

    QTest::mouseClick(setup.btnFolder, Qt::LeftButton);
    QCOMPARE(f.dialogs.FolderCaptions, QStringList{"Log folder"});
    setup.reject();
}

// The settings file, read by every later run whatever its language, never holds a word of
// the language the dialog was shown in.
void EnglishWindowsTest::storedSettingsDoNotFollowTheLanguage() {
    // No translation is installed yet, so this first dialog is the Russian one.
    Fixture f(Fixture::Setup::Dialog);
    f.setup->show();
    QTest::mouseClick(f.setup->btnOk, Qt::LeftButton);
    const QByteArray russian = ReadFile(f.SettingsFile());
    // Guards the last comparison, which two empty results would pass as well.
    QVERIFY(!russian.isEmpty());
    // With the first file gone, what is read at the end can only come from the English dialog.
    QVERIFY(QFile::remove(f.SettingsFile()));

    // Installed between the two dialogs, and the same fixture is opened again, so the language is
    // the one thing that differs between the runs.
    English english;
    f.Open(Fixture::Setup::Dialog);
    f.setup->show();
    QTest::mouseClick(f.setup->btnOk, Qt::LeftButton);
    // Compared byte for byte: a single translated word, or a number or date written the English
    // way, would show.
    QCOMPARE(ReadFile(f.SettingsFile()), russian);
}

OSTREL_WIDGET_TEST_MAIN(EnglishWindowsTest)
#include "english_windows_test.moc"

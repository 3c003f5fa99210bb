/*
 * Works the setup dialog's controls as a user would and checks which are greyed, what reaches the
 * tray and the settings file, and whether captions fit. Each test makes a rig, stores the settings
 * it needs, then calls Start and FormCreate, which read them, and only then shows the dialog.
 * Clicks change the controls alone; OK carries the values on to the program and the file. The last
 * test measures the form in both languages, so translations must be installed before the form is
 * built.
 */
#include "app/program_translations.h"
#include "controls/radio_group.h"
#include "support/qt_test_wait.h"
#include "support/widget_test_main.h"
#include "widgets/setup_form_rig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>

#include <optional>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Names a widget in failure messages by its class and, for labels and buttons, its text, as in
// "QLabel Port".
QString Name(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        name += u' ' + label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        name += u' ' + button->text();
    return name;
}

// What a caption needs: its text beside the indicator, with the focus frame around it.
QSize CaptionSize(const QWidget* widget) {
    const QFontMetrics metrics = widget->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // A wrapping label needs the height of its lines at its width.
        if (label->wordWrap())
            return {label->minimumSizeHint().width(), label->heightForWidth(label->width())};
        return {metrics.horizontalAdvance(label->text()), metrics.height()};
    }
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const bool radio = qobject_cast<const QRadioButton*>(widget) != nullptr;
    // Other widgets have no caption to measure. The default QSize is -1 by -1, which fits
    // anywhere, so the caller needs no special case; push buttons end up here too.
    if (!button || (!radio && !qobject_cast<const QCheckBox*>(widget)))
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style says where the text starts, to the right of the indicator, so the result follows
    // the style in use.
    const QRect text = widget->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, widget);
    const int indicator = widget->style()->pixelMetric(
        radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, &option, widget);
    return {text.left() + metrics.horizontalAdvance(button->text()) + 2,
            std::max(indicator, metrics.height() + 2)};
}

} // namespace

class SetupFormControlsTest : public QObject {
    Q_OBJECT

private slots:
    void RecordingGreysLogControls_data() {
        // The command that asks for each state.
        QTest::addColumn<int>("command");
        QTest::newRow("stopped") << int(TRecordCommand::rcStop);
        QTest::newRow("started") << int(TRecordCommand::rcStart);
        QTest::newRow("paused") << int(TRecordCommand::rcPause);
    }
    void RecordingGreysLogControls() {
        QFETCH(int, command);
        const TRecordState state = TargetState(TRecordCommand(command));
        Rig rig;
        const QString folder = rig.dir.Path() + QStringLiteral("/logs/");
        // Starting and pausing both need a recording that runs, so those rows have it begin when
        // the form is created; the stopped row does not.
        rig.Store("Common", "cbxStartLog_Checked", state == TRecordState::rsStopped ? "0" : "1");
        rig.Store("Log", "edtLogPath_Text", folder);
        rig.Store("Log", "edtLogPrefix_Text", "REC_");
        rig.Store("Log", "rgpLogName_ItemIndex", "2");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        // The paused row is still only started at this point; the command below takes it further.
        QCOMPARE(rig.engine->State(), state == TRecordState::rsStopped ? TRecordState::rsStopped
                                                                       : TRecordState::rsStarted);
        QCOMPARE(rig.port->IsOpen, state != TRecordState::rsStopped);
        // For the stopped and started rows the state is already reached, so this also checks that
        // a repeated command leaves it alone.
        rig.engine->ChangeState(TRecordCommand(command));
        QCOMPARE(rig.engine->State(), state);

        rig.Show();
        const bool stopped = state == TRecordState::rsStopped;
        // The element type is written out because the controls have different classes, from which
        // no common type would be deduced.
        for (QWidget* control : std::initializer_list<QWidget*>{form.edtLogPath, form.btnFolder,
                                                                form.edtLogPrefix, form.rgpLogName})
            QCOMPARE(control->isEnabled(), stopped);
        // The group's own flag is not enough: its buttons must be greyed along with it.
        QCOMPARE(form.rgpLogName->Button(0)->isEnabled(), stopped);
        // These stay usable in each of the three states.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form.cbxDoubleLog, form.cmbPortNumber, form.cmbPortSpeed, form.cmbDataBits,
                 form.cmbPortParity, form.cmbStopBits})
            QVERIFY(control->isEnabled());

        // Greyed values are still written: the file is gone before OK.
        QVERIFY(QFile::remove(rig.services.SettingsFile));
        PressButton(form, Press::Ok);
        // With the file removed, these values can only come from the controls, so a save that
        // skipped disabled ones would fail here.
        QCOMPARE(rig.Stored("Log", "edtLogPath_Text"), folder);
        QCOMPARE(rig.Stored("Log", "edtLogPrefix_Text"), QStringLiteral("REC_"));
        QCOMPARE(rig.Stored("Log", "rgpLogName_ItemIndex"), QStringLiteral("2"));

        // Stopping shows at the next showing.
        rig.engine->ChangeState(TRecordCommand::rcStop);
        rig.Show();
        QVERIFY(form.edtLogPrefix->isEnabled());
        QVERIFY(form.rgpLogName->Button(0)->isEnabled());
    }

    void TrayOffGreysAnimateWhichStillChoosesTheIcon_data() {
        QTest::addColumn<bool>("animate");
        QTest::addColumn<TOIconUsed>("iconUsed");
        QTest::newRow("animated") << true << TOIconUsed::iuAnimate;
        QTest::newRow("state") << false << TOIconUsed::iuState;
    }
    void TrayOffGreysAnimateWhichStillChoosesTheIcon() {
        QFETCH(bool, animate);
        QFETCH(TOIconUsed, iconUsed);
        Rig rig;
        // Stored before Start, so the box comes up with the value under test.
        rig.Store("Common", "cbxAnimate_Checked", animate ? "1" : "0");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        QVERIFY(rig.main->TrayIcon->Visible());
        // With the tray icon on, the main window stays hidden after start; the check further down
        // that it appears depends on this.
        QVERIFY(!rig.main->isVisible());
        rig.Show();
        QVERIFY(form.cbxAnimate->isEnabled());

        Click(form.cbxSysTray);
        QVERIFY(!form.cbxAnimate->isEnabled());
        // Greying the box must not change its tick, as that tick still decides the icon after OK.
        QCOMPARE(form.cbxAnimate->isChecked(), animate);
        // Nothing reaches the tray before OK.
        QVERIFY(rig.main->TrayIcon->Visible());

        PressButton(form, Press::Ok);
        QVERIFY(!rig.main->TrayIcon->Visible());
        // The kind of icon is set from the greyed box although the icon itself is now hidden.
        QCOMPARE(rig.main->TrayIcon->IconUsed(), iconUsed);
        // With no icon to bring it back, the main window comes to the front.
        OSTREL_TRY_VERIFY(rig.main->isVisible());
        QVERIFY(!rig.main->isMinimized());
        QCOMPARE(rig.Stored("Common", "cbxSysTray_Checked"), QStringLiteral("0"));
        QCOMPARE(rig.Stored("Common", "cbxAnimate_Checked"), QString::number(int(animate)));

        rig.Show();
        // The greying must be there as soon as the dialog is shown again, without a click on the
        // tray box; ticking that box then lifts it.
        QVERIFY(!form.cbxAnimate->isEnabled());
        Click(form.cbxSysTray);
        QVERIFY(form.cbxAnimate->isEnabled());
    }

    void FolderButton_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("expected");
        // A separator is added to the answer whatever its ending, so "/data/ats" becomes
        // "/data/ats/" and "/" becomes "//".
        QTest::newRow("folder") << std::optional<QString>("/data/ats") << "/data/ats/";
        QTest::newRow("root") << std::optional<QString>("/") << "//";
        QTest::newRow("ends with a separator")
            << std::optional<QString>("/data/ats/") << "/data/ats//";
        // An empty optional stands for a cancelled dialog: the old text stays and gets no
        // separator.
        QTest::newRow("cancelled") << std::optional<QString>() << "/old/place";
    }
    void FolderButton() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, expected);
        Rig rig;
        rig.Store("Log", "edtLogPath_Text", "/old/place");
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        // The button sits on this page, which has to be the current one for the click to reach it.
        form.PageControl->setCurrentIndex(2);
        // Queued before the click, as the folder dialog is answered while the click is handled.
        rig.dialogs.FolderAnswers.push_back(answer);

        Click(form.btnFolder);
        QCOMPARE(rig.dialogs.FolderCaptions, QStringList{QStringLiteral("Каталог хранения логов")});
        QCOMPARE(form.edtLogPath->text(), expected);
        PressButton(form, Press::Ok);
        QCOMPARE(rig.Stored("Log", "edtLogPath_Text"), expected);
    }

    void NothingIsClipped_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("Russian") << false;
        QTest::newRow("English") << true;
    }

    // The places are those of a form designed for another font and language: every caption
    // must still fit its control, every control its parent, and no two controls of a page
    // overlap.
    void NothingIsClipped() {
        QFETCH(bool, english);
        // Declared before the rig and so destroyed after it, which keeps the translations in place
        // for as long as the form exists.
        std::optional<ProgramTranslations> translations;
        if (english) {
            translations.emplace(QLocale(QLocale::English, QLocale::UnitedStates));
            translations->Install();
        }
        Rig rig;
        TfrmSetup& form = rig.Start();
        form.FormCreate();
        rig.Show();
        // The size is pinned because a form that grew with its captions would hide the clipping
        // this test looks for.
        QCOMPARE(form.size(), QSize(352, 287));
        for (int page = 0; page < form.PageControl->count(); ++page) {
            form.PageControl->setCurrentIndex(page);
            const QWidget* sheet = form.PageControl->widget(page);
            // Direct children share the page's coordinates, so their rectangles can be compared
            // with each other and with the page. Deeper widgets are placed relative to their own
            // parents.
            const QList<QWidget*> controls =
                sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (const QWidget* control : controls) {
                QVERIFY2(sheet->rect().contains(control->geometry()), qPrintable(Name(control)));
                for (const QWidget* other : controls) {
                    QVERIFY2(other == control || !other->geometry().intersects(control->geometry()),
                             qPrintable(Name(control) + " / " + Name(other)));
                }
            }
            // Now at any depth, so captions inside group boxes are measured too, each against its
            // own size and its direct parent.
            for (const QWidget* widget : sheet->findChildren<QWidget*>()) {
                // A list's popup is a window of its own.
                if (widget->window() != &form)
                    continue;
                const QSize needed = CaptionSize(widget);
                QVERIFY2(needed.width() <= widget->width() && needed.height() <= widget->height(),
                         qPrintable(Name(widget)));
                QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()),
                         qPrintable(Name(widget)));
            }
        }
        // These buttons lie outside the pages, and CaptionSize does not measure push buttons, so
        // their own size hint is used.
        for (const QPushButton* button : {form.btnOk, form.btnCancel, form.btnApply})
            QVERIFY(button->sizeHint().width() <= button->width());
    }
};

int main(int argc, char** argv) {
    // Widget tests never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must already be set here, since the constructor chooses the platform
    // plugin.
    QApplication application(argc, argv);
    SetupFormControlsTest test;
    return ostrel::test::RunWidgetTest(test, argc, argv);
}

#include "setup_form_controls_test.moc"

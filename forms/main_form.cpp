#include "main_form.h"

#include "about/app_info.h"
#include "controls/memo.h"
#include "controls/zor_tray.h"
#include "desktop/notify_area.h"
#include "desktop/user_dialogs.h"
#include "engine/engine.h"
#include "engine/log_backlog.h"
#include "engine/signal_texts.h"
#include "errors/exception.h"
#include "forms/main_status_bar.h"
#include "forms/main_tool_bar.h"
#include "forms/port_loss_notice.h"
#include "forms/setup_form.h"
#include "forms/state_words.h"
#include "forms/window_place.h"
#include "platform/files.h"
#include "platform/standard_error.h"
#include "platform/whole_file.h"
#include "settings/settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace ostrel {

TAppLinks DefaultAppLinks() {
    return {QString::fromUtf8(HomePageSite), QString::fromUtf8(HomePagePath),
            QString::fromUtf8(MailAddress), TfrmMain::tr(AboutCredit)};
}

TfrmMain::TfrmMain(TCEngine& engine, const FormServices& services, QWidget* parent)
    : QWidget(parent), FEngine(engine), FServices(services) {
    Q_ASSERT(services.Time && services.Dialogs && services.Shell && services.Tray);
    CreateControls();
    FPortLossNotice = new TPortLossNotice(
        *services.Tray, *services.Time, [this] { return RecordedDevice(FEngine, FServices); },
        this);
    // A day of lines would take the machine's memory: the memo holds the newest, the day's
    // copy on disk the older ones.
    Memo->SetBound(TDayCopy::MemoBytes, TDayCopy::MemoLines);
    connect(Memo, &TMemo::LinesLeft, this,
            [this](const QByteArray& lines) { FEngine.MemoLinesLeft(lines); });
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::SetSetupForm(TfrmSetup* setup) {
    FSetup = setup;
}

void TfrmMain::FormCreate() {
    // The values the settings file holds and the program cannot take are said once a run, as
    // the window comes: on standard error for logs, and in the state panel's hint.
    WindowPosition stored;
    try {
        std::vector<SettingMistake> mistakes;
        stored = LoadSettings(FServices.SettingsFile, FServices.ProgramFolder, &mistakes).Window;
        for (const SettingMistake& mistake : mistakes) {
            FSettingsMistakes << SettingMistakeText(FServices.SettingsFile, mistake);
            ReportOnStandardError(FSettingsMistakes.back(), ReportPriority::Warning);
        }
    } catch (const EIniFileException&) {
        // Gone unreadable since the start read it, which refuses such a file: the default place.
    }
    // Without a stored place the window sits in the bottom right corner, clear of the
    // desktop's panels; a stored place off the screens' available parts is brought back.
    move(WindowPlace(stored.Left, stored.Top, frameGeometry().size(), ScreenAreas(*this),
                     TaskBarHeight));
    FitOnceFramed(*this, stored.Left, stored.Top, TaskBarHeight);
}

// --- what the engine shows ---

void TfrmMain::ShowRecordState(TRecordState state, bool portLost) {
    FRecordState = state;
    FPortLost = portLost || !FDeviceAwaited.isEmpty();
    FPortLossNotice->ShowRecordState(state, portLost);
    FStateText = StateLine();
    ShowWriteFailureOrState();
    const TPauseResumeLook look = PauseResumeLookOf(state);
    const QIcon picture = imgBarMenu->Icon(look.ImageIndex);
    FPauseResumeCommand = look.Command;
    pmiPauseResume->setText(look.Caption);
    pmiPauseResume->setIcon(picture);
    btnPauseResume->setChecked(look.Down);
    btnPauseResume->setText(look.Caption);
    btnPauseResume->setIcon(picture);
    btnPauseResume->setToolTip(look.Hint);
    pmiPauseResume->setToolTip(look.Hint);
    TrayIcon->SetIconIndex(TrayIconOfState(state));
    EnableCommands(state);
}

QString TfrmMain::StateLine() const {
    if (!FDeviceAwaited.isEmpty())
        return FDeviceAwaited;
    if (FPortLost)
        return PortLostText();
    return FRecordState == TRecordState::rsPaused ? PausedText(FDayFigures.PauseBytes)
                                                  : StateText(FRecordState);
}

void TfrmMain::EnableCommands(TRecordState state) {
    // The buttons follow the actions (main_form_controls.cpp).
    pmiStart->setEnabled(TCEngine::StateTakes(state, TRecordCommand::rcStart));
    pmiPauseResume->setEnabled(TCEngine::StateTakes(state, FPauseResumeCommand));
    pmiStop->setEnabled(TCEngine::StateTakes(state, TRecordCommand::rcStop));
}

void TfrmMain::ShowDayFigures(const TDayFigures& figures) {
    const bool countChanged = figures.PauseBytes != FDayFigures.PauseBytes;
    FDayFigures = figures;
    // Each chunk that comes while paused: the panel and the tray draw it at their next frame.
    if (countChanged && FRecordState == TRecordState::rsPaused) {
        FStateText = StateLine();
        ShowWriteFailureOrState();
    }
}

void TfrmMain::ShowDeviceAwaited(PortAbsence absence, const QString& device) {
    const QString text = DeviceAwaitedText(absence, device);
    // Once for the wait, not for every try: a journal of the session reads it too.
    if (!text.isEmpty() && text != FDeviceAwaited)
        ReportOnStandardError(text, ReportPriority::Warning);
    FDeviceAwaited = text;
}

void TfrmMain::ShowTrayMark() {
    TrayIcon->SetMarkIcon(imgStateTray->Icon(TrayMarkOf(FPortLost, !FWriteFailure.isEmpty())));
}

void TfrmMain::ShowLogFileName(const QString& name) {
    StatusBar->SetPanelText(3, name);
}

void TfrmMain::AddMemoLine(const QByteArray& line) {
    Memo->AddLine(line);
}

void TfrmMain::ContinueMemoLine(const QByteArray& rest) {
    Memo->ContinueLine(rest);
}

QByteArray TfrmMain::MemoText() const {
    return Memo->Bytes();
}

void TfrmMain::ClearMemo() {
    Memo->Clear();
}

void TfrmMain::ShowLogWriteFailure(const QString& message) {
    FWriteFailure = message;
    ShowWriteFailureOrState();
}

void TfrmMain::ShowDroppedBytes(std::int64_t count) {
    FDroppedBytes = count;
    ShowWriteFailureOrState();
}

void TfrmMain::ShowWriteFailureOrState() {
    TrayIcon->SetWarningMark(FSilentSince.has_value());
    ShowTrayMark();
    if (FWriteFailure.isEmpty()) {
        // A lost port says more than the silence it brings; the hint still has both.
        const bool silent = FSilentSince && !FPortLost;
        StatusBar->SetPanelText(0, silent ? SilenceShortText(*FSilentSince) : FStateText);
        TrayIcon->SetHint(silent ? SilenceText(*FSilentSince) : FStateText);
        return;
    }
    const QString text = FDroppedBytes > 0
                             ? FWriteFailure + QStringLiteral("; ") + LostBytesText(FDroppedBytes)
                             : FWriteFailure;
    StatusBar->SetPanelText(0, text);
    TrayIcon->SetHint(text);
}

void TfrmMain::ReportError(const QString& text) {
    ReportOnStandardError(text, ReportPriority::Error);
    // Shown once the engine has returned: a box's own loop must not run inside its work. A
    // window that closes meanwhile (the stop of its close) shows nothing, so that no box
    // holds up the end of the program; standard error has the text.
    auto* later = new QTimer(this);
    later->setSingleShot(true);
    connect(later, &QTimer::timeout, this, [this, later, text] {
        later->deleteLater();
        ShowError(text);
    });
    connect(this, &TfrmMain::Closed, later, &QTimer::stop);
    later->start(0);
}

void TfrmMain::ShowLineSilentSince(const std::optional<QDateTime>& since) {
    const bool raised = since && !FSilentSince;
    FSilentSince = since;
    ShowWriteFailureOrState();
    if (raised) {
        FServices.Tray->ShowMessage(QString::fromUtf8(AppTitle), SilenceText(*since), true);
        ReportOnStandardError(SilenceText(*since), ReportPriority::Warning);
    }
}

void TfrmMain::ShowDataBack(const QDateTime& since, const QDateTime& until) {
    FServices.Tray->ShowMessage(QString::fromUtf8(AppTitle), DataBackText(since, until), false);
    ReportOnStandardError(DataBackText(since, until), ReportPriority::Info);
}

void TfrmMain::ShowAlarmCommandFailure(const QString& message) {
    // No box: the alarm comes while nobody is there, again and again.
    FAlarmCommandFailure = message;
    ReportOnStandardError(message, ReportPriority::Warning);
}

void TfrmMain::ShowLogNotice(const QString& text) {
    // No box: nobody may be at the window, and recording goes on.
    FLogNotice = text;
    ReportOnStandardError(text, ReportPriority::Warning);
}

// --- commands ---

void TfrmMain::UpdateEngineClick(TRecordCommand command) {
    Guarded([this, command] { FEngine.ChangeState(command); });
}

void TfrmMain::btnSaveClick() {
    const QString baseName = FEngine.LogBaseName();
    // A full path, so the dialog opens in the log folder with the name suggested.
    const QString suggested =
        baseName.isEmpty()
            ? QString()
            : baseName + u'_' + QString::number(FEngine.SaveCounter()) + QStringLiteral(".txt");
    const std::optional<QString> fileName = FServices.Dialogs->SaveFileName(
        this, suggested, tr("Текстовые файлы (*.txt)"), QStringLiteral("txt"));
    if (!fileName)
        return;
    Guarded([this, &fileName] {
        SaveMemo(*fileName);
        FEngine.SetSaveCounter(FEngine.SaveCounter() + 1);
    });
}

void TfrmMain::SaveMemo(const QString& fileName) const {
    // Written whole: a failed save leaves an earlier file of that name as it was. The user
    // chose the name, so a link there leads to the file they mean. Call records: a new file is
    // as private as the log; one that was there keeps the mode its owner gave it.
    const ReplaceResult saved =
        ReplaceFile(fileName, MemoText(), {LinkAtName::Follow, PrivateFileMode});
    if (!saved.Ok()) {
        throw EFileError(tr("Не удаётся сохранить файл \"%1\".\n%2")
                             .arg(VisibleFileName(fileName), saved.Reason));
    }
}

void TfrmMain::btnSetupClick() {
    if (FSetup)
        FSetup->exec();
}

void TfrmMain::pmiSetupClick() {
    // The tray menu stays usable while the dialog is open.
    if (FSetup && !FSetup->isVisible())
        FSetup->exec();
}

void TfrmMain::btnQuitClick() {
    close();
}

void TfrmMain::pmiCloseClick() {
    close();
}

void TfrmMain::pmiRestoreClick() {
    RestoreApp();
}

void TfrmMain::TrayIconClick() {
    RestoreApp();
}

void TfrmMain::pmiMinimizeClick() {
    // The change of state runs AppMinimize.
    setWindowState(windowState() | Qt::WindowMinimized);
}

// --- minimising, restoring, closing ---

void TfrmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        AppMinimize();
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SayTurnedAwayAgainOnceActive();
}

void TfrmMain::AppMinimize() {
    // Without a tray host there is no icon to bring a hidden window back: it stays minimised.
    if (!FMinimiseToTray || !FServices.Tray->IsShown())
        return;
    // After the window system has finished minimising; a hidden window has no task bar entry.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized())
            hide();
    });
}

bool TfrmMain::TrayMissing() const {
    return FMinimiseToTray && TrayIcon->Visible() && !FServices.Tray->IsShown();
}

void TfrmMain::RestoreApp() {
    // Cleared first, or a hidden window would come back minimised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TfrmMain::ApplyTraySettings(const CommonSettings& common) {
    FMinimiseToTray = common.SysTray;
    if (!TrayIcon)
        return;
    TrayIcon->SetVisible(common.SysTray);
    // Chosen even while the icon is hidden and the check box greyed.
    TrayIcon->SetIconUsed(common.Animate ? TOIconUsed::iuAnimate : TOIconUsed::iuState);
    // Without an icon a minimised program could not be brought back.
    if (!TrayIcon->Visible())
        RestoreApp();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    emit Closed();
}

bool TfrmMain::FormCloseQuery() {
    try {
        FEngine.SaveDoubleLog();
    } catch (const std::exception& error) {
        // The memo has been cleared; the window stays open and the position is not written.
        ShowError(ErrorText(error));
        return false;
    }
    // Losing the position must not keep the program from closing.
    Guarded([this] { SaveWindowPosition(FServices.SettingsFile, {x(), y()}); });
    return true;
}

void TfrmMain::FormClose() {
    Guarded([this] { FEngine.ChangeState(TRecordCommand::rcStop); });
    // The stop hands over what the reader had taken in since the copy was written: those
    // lines are added to it too.
    Guarded([this] { FEngine.SaveDoubleLog(); });
    FEngine.FreeComm();
}

// --- errors ---

void TfrmMain::Guarded(const std::function<void()>& handler) {
    // An exception must not cross a Qt signal, so the handler's error is shown here, as the
    // application's error display would show it.
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

void TfrmMain::ShowError(const QString& text) {
    FServices.Dialogs->ShowError(this, text);
}

} // namespace ostrel

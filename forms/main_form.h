#pragma once

#include "controls/frame_pacer.h"
#include "engine/engine_view.h"
#include "forms/form_services.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QPainter;
class QTimer;

namespace ostrel {

class TCEngine;
class TFindBar;
class TfrmSetup;
class TImageList;
class TMainStatusBar;
class TMemo;
class TPopupMenu;
class TPortLossNotice;
class TToolBar;
class TToolButton;
class TZorTray;
enum class TStatusZone;
struct CommonSettings;

// Where the status bar's link panels lead. An empty site or address still has its picture
// and hint; a press on it does nothing.
struct TAppLinks {
    QString HomePageSite; // scheme and host
    QString HomePagePath;
    QString MailAddress;
    QString AboutCredit;
};
TAppLinks DefaultAppLinks();

// The program's main window: the recording commands on a tool bar and in the tray menu, the
// memo of received lines, the manual save, the status bar with its clock and links, hiding in
// the tray, and the close that writes the duplicate copy and stops recording.
//
// Closing (the close box, "Выход", "Закрыть", or close() from the entry) always goes through
// closeEvent. When the window really closes it emits Closed(); the entry quits on that signal
// with quitOnLastWindowClosed turned off, because the window hides itself in the tray and the
// settings dialog may then be the last window to close.
class TfrmMain : public QWidget, public EngineView {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 472;
    static constexpr int ClientHeight = 333;
    static constexpr int TaskBarHeight = 28; // kept free below the default position

    TfrmMain(TCEngine& engine, const FormServices& services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Made right after the window, since the dialog needs the window.
    void SetSetupForm(TfrmSetup* setup);
    // Shows the window again, restores it from minimised and brings it to the front.
    void RestoreApp();
    // A second start with `settingsFile` (empty: it named none) was turned away: the window
    // comes forward and says so in a balloon at the state panel, kept in the panel's hint;
    // never in a box that waits.
    void SayASecondStartTurnedAway(const QString& settingsFile);
    static QString SecondStartTurnedAwayText(const QString& settingsFile);
    // The tray options as the settings dialog applies them: the icon shown or hidden, its
    // pictures, and whether minimising hides the window in the tray.
    void ApplyTraySettings(const CommonSettings& common);

    // What the engine shows.
    void ShowRecordState(TRecordState state, bool portLost) override;
    void ShowDeviceAwaited(PortAbsence absence, const QString& device) override;
    void ShowLogFileName(const QString& name) override;
    void AddMemoLine(const QByteArray& line) override;
    void ContinueMemoLine(const QByteArray& rest) override;
    QByteArray MemoText() const override;
    void ClearMemo() override;
    void ShowLogWriteFailure(const QString& message) override;
    void ShowDroppedBytes(std::int64_t count) override;
    void ReportError(const QString& text) override;
    void ShowLineSilentSince(const std::optional<QDateTime>& since) override;
    void ShowDataBack(const QDateTime& since, const QDateTime& until) override;
    void ShowAlarmCommandFailure(const QString& message) override;
    void ShowLogNotice(const QString& text) override;
    void ShowDayFigures(const TDayFigures& figures) override;

    // Gives the engine a command of the tool bar or the tray menu.
    void UpdateEngineClick(TRecordCommand command);
    // What the pause/resume button and its menu twin give now; the display of the state sets it.
    TRecordCommand PauseResumeCommand() const { return FPauseResumeCommand; }

    TToolBar* ToolBar = nullptr;
    TToolButton* btnSave = nullptr;
    TToolButton* btnSetup = nullptr;
    TToolButton* btnStart = nullptr;
    TToolButton* btnPauseResume = nullptr;
    TToolButton* btnStop = nullptr;
    TToolButton* btnQuit = nullptr;
    TMemo* Memo = nullptr;
    TFindBar* FindBar = nullptr;
    TMainStatusBar* StatusBar = nullptr;
    TPopupMenu* pmuTray = nullptr;
    QAction* pmiSetup = nullptr;
    QAction* pmiStart = nullptr;
    QAction* pmiPauseResume = nullptr;
    QAction* pmiStop = nullptr;
    QAction* pmiOpenFolder = nullptr;
    QAction* pmiOpenLog = nullptr;
    QAction* pmiRestore = nullptr;
    QAction* pmiMinimize = nullptr;
    QAction* pmiClose = nullptr;
    TImageList* imgBarMenu = nullptr;
    TImageList* imgStateTray = nullptr;
    TImageList* imgAnimatedTray = nullptr;
    QTimer* Timer = nullptr;
    TZorTray* TrayIcon = nullptr;

    const TAppLinks& Links() const { return FLinks; }
    // A link panel with nowhere to go takes no room on the status bar.
    void SetLinks(const TAppLinks& links);

    // The frames the memo, the status bar and the tray draw their changes at.
    TFramePacer& Frames() { return FFrames; }

signals:
    void Closed();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Building the controls (main_form_controls.cpp).
    void CreateControls();
    void CreateToolBar();
    void CreateTrayMenu();
    void CreateStatusBar();
    void CreateTray();
    QAction* AddMenuItem(const char* name, const QString& caption, int picture);

    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void AppMinimize();

    void btnSaveClick();
    void btnSetupClick();
    void btnQuitClick();
    void pmiSetupClick();
    void pmiRestoreClick();
    void pmiMinimizeClick();
    void pmiCloseClick();
    void TrayIconClick();
    // The log folder and the day's log (main_form_places.cpp).
    QString DayLogFileName() const;
    void pmiOpenFolderClick();
    void pmiOpenLogClick();
    void OpenPlace(const QString& path);
    // While the tray is wanted and no tray host shows the icon.
    bool TrayMissing() const;
    void SaveMemo(const QString& fileName) const;

    // The status bar (main_form_status.cpp).
    void TimerTimer();
    // The first time the window is seen with the tray wanted and none there, its status bar
    // says so in a hint; after that the state panel's hint keeps saying it.
    void SayNoTrayOnce();
    void ShowTurnedAwayBalloon();
    void SayTurnedAwayAgainOnceActive();
    void StatusBarMouseMove(int x);
    void StatusBarMouseDown(int x);
    void StatusBarDrawPanel(QPainter& canvas, int panel, const QRect& rect) const;
    QString StatusHint(TStatusZone zone) const;
    // Whether a press on the zone leads somewhere: a link with a target, or the about box.
    bool LinkTarget(TStatusZone zone) const;

    // Panel 0 and the tray's hint: the write failure while there is one, else the lost port,
    // else the silent line, else the state.
    void ShowWriteFailureOrState();
    // The state's words: the wait or the lost port instead of it, a pause with its count.
    QString StateLine() const;
    // Start, pause or resume and stop enabled as the state takes them, in the tray menu and
    // its twins, the tool bar's buttons and context menu.
    void EnableCommands(TRecordState state);
    // The tray's mark of a lost port or a failing log, over whatever picture it shows.
    void ShowTrayMark();

    // Runs a handler; an error it raises is shown to the user and ends it there.
    void Guarded(const std::function<void()>& handler);
    void ShowError(const QString& text);

    TCEngine& FEngine;
    FormServices FServices;
    // A member goes before the child controls: no frame comes to one that has gone.
    TFramePacer FFrames;
    TfrmSetup* FSetup = nullptr;
    bool FMinimiseToTray = true; // until the dialog applies its settings
    QString FStateText;          // also the tray's hint
    TRecordState FRecordState = TRecordState::rsStopped;
    TRecordCommand FPauseResumeCommand = TRecordCommand::rcPause;
    QString FWriteFailure; // shown instead of the state while not empty
    // The port is lost, or the start waits for its device: no data can come.
    bool FPortLost = false;
    QString FDeviceAwaited; // the words of the wait, empty while there is none
    TDayFigures FDayFigures;
    bool FNoTraySaid = false;
    int FTicksShown = 0;
    std::int64_t FDroppedBytes = 0;
    std::optional<QDateTime> FSilentSince; // the silent-line alarm is raised
    QString FAlarmCommandFailure;          // the last one, in the state panel's hint
    QString FSecondStartTurnedAway;        // the last one, in the state panel's hint
    // The window's activation takes a balloon away: shown again once it has come.
    bool FTurnedAwayBalloonPending = false;
    QStringList FSettingsMistakes; // values of the settings file not taken as stored
    QString FLogNotice;            // the last one, in the state panel's hint
    TPortLossNotice* FPortLossNotice = nullptr;
    TAppLinks FLinks = DefaultAppLinks();
};

} // namespace ostrel

// Building the main window's controls: the tool bar, the memo, the status bar, the tray menu
// and the tray icon, with their places, captions, pictures and commands.
#include "main_form.h"

#include "forms/memo_font.h"

#include "about/app_info.h"
#include "controls/find_bar.h"
#include "controls/memo.h"
#include "controls/new_lines_mark.h"
#include "controls/popup_menu.h"
#include "controls/zor_tray.h"
#include "engine/engine.h"
#include "engine/time_stamps.h"
#include "forms/main_status_bar.h"
#include "forms/main_tool_bar.h"
#include "forms/state_words.h"
#include "forms/status_widths.h"
#include "resources/pictures.h"

#include <QAction>
#include <QTimer>

#include <utility>

namespace ostrel {

namespace {

constexpr QSize ButtonSize(74, 36);
constexpr int ToolBarIndent = 5;
constexpr int SeparatorWidth = 8;
constexpr QRect ToolBarPlace(0, 0, 472, 38);
constexpr QRect MemoPlace(0, 38, 472, 274);
constexpr QRect StatusBarPlace(0, 312, 472, 21);
constexpr int ClockInterval = 1000; // ms

// Indices into imgBarMenu.
enum BarPicture {
    piStart = 2,
    piStop = 3,
    piSave = 4,
    piSetup = 5,
    piQuit = 6,
    piRestore = 10,
    piMinimize = 11,
    piClose = 12,
};

// "MS Sans Serif" of the original is not on Linux; its place is taken by a sans font of
// the same height.
QFont FormFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace

// "Courier New" resolves to its metric twin Liberation Mono where it is not installed.
QFont MemoFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

void TfrmMain::CreateControls() {
    setWindowTitle(QString::fromUtf8(AppTitle));
    setWindowIcon(ProgramIcon());
    // A fixed border with a system menu and a minimise button, no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    setFont(FormFont());

    imgBarMenu = BarMenuImages(this);
    imgStateTray = StateTrayImages(this);
    imgAnimatedTray = AnimatedTrayImages(this);

    // Created first: first in the tab order and the window's focus.
    Memo = new TMemo(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(MemoPlace);
    Memo->setFont(MemoFont());
    QPalette colours = Memo->palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
    Memo->setPalette(colours);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setFocus();
    FindBar = new TFindBar(*Memo, MemoPlace, this);
    FindBar->SetDayLog({[this] { return DayLogFileName(); },
                        [](const QByteArray& line) {
                            return StartsWithTimeStamp(line.constData(), line.size())
                                       ? QString::fromLatin1(line.mid(11, 8))
                                       : QString();
                        },
                        [this] { pmiOpenLogClick(); }});
    new TNewLinesMark(*Memo);

    CreateToolBar();
    CreateStatusBar();
    CreateTrayMenu();
    CreateTray();
    // Lines pouring in change these many times a frame; each is drawn once a frame.
    Memo->SetFramePacer(FFrames);
    StatusBar->SetFramePacer(FFrames);
    TrayIcon->SetFramePacer(FFrames);

    Timer = new QTimer(this);
    Timer->setInterval(ClockInterval);
    connect(Timer, &QTimer::timeout, this, &TfrmMain::TimerTimer);
    Timer->start();
}

void TfrmMain::CreateToolBar() {
    ToolBar = new TToolBar(ButtonSize, ToolBarIndent, this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setGeometry(ToolBarPlace);
    const auto addButton = [this](const char* name, const QString& caption, int picture) {
        TToolButton* button = ToolBar->AddButton(caption, imgBarMenu->Icon(picture));
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    btnSave = addButton("btnSave", tr("Сохранить"), piSave);
    connect(btnSave, &QToolButton::clicked, this, &TfrmMain::btnSaveClick);
    btnSetup = addButton("btnSetup", tr("  Настройки  "), piSetup);
    connect(btnSetup, &QToolButton::clicked, this, &TfrmMain::btnSetupClick);
    ToolBar->AddSeparator(SeparatorWidth);
    btnStart = addButton("btnStart", tr("Старт"), piStart);
    connect(btnStart, &QToolButton::clicked, this,
            [this] { UpdateEngineClick(TRecordCommand::rcStart); });
    btnStart->setToolTip(tr("Открыть порт\nи начать запись log-файла"));
    const TPauseResumeLook pause = PauseLook();
    btnPauseResume = addButton("btnPauseResume", pause.Caption, pause.ImageIndex);
    // Gives what its look offers at the time of the click, as its menu twin does.
    connect(btnPauseResume, &QToolButton::clicked, this,
            [this] { UpdateEngineClick(FPauseResumeCommand); });
    btnPauseResume->setToolTip(pause.Hint);
    // Pressed while paused; only the display of the state changes it.
    btnPauseResume->setCheckable(true);
    btnStop = addButton("btnStop", tr("Стоп"), piStop);
    connect(btnStop, &QToolButton::clicked, this,
            [this] { UpdateEngineClick(TRecordCommand::rcStop); });
    btnStop->setToolTip(tr("Закрыть порт\nи прекратить запись log-файла"));
    ToolBar->AddSeparator(SeparatorWidth);
    btnQuit = addButton("btnQuit", tr("Выход"), piQuit);
    connect(btnQuit, &QToolButton::clicked, this, &TfrmMain::btnQuitClick);
}

void TfrmMain::CreateStatusBar() {
    StatusBar = new TMainStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setGeometry(StatusBarPlace);
    SetLinks(FLinks);
    StatusBar->SetOnMouseMove([this](Qt::KeyboardModifiers, int x, int) { StatusBarMouseMove(x); });
    StatusBar->SetOnMouseDown(
        [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int) { StatusBarMouseDown(x); });
    StatusBar->SetOnDrawPanel(
        [this](TMainStatusBar&, QPainter& canvas, int panel, const QRect& rect) {
            StatusBarDrawPanel(canvas, panel, rect);
        });
}

QAction* TfrmMain::AddMenuItem(const char* name, const QString& caption, int picture) {
    QAction* item = pmuTray->addAction(imgBarMenu->Icon(picture), caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

void TfrmMain::CreateTrayMenu() {
    pmuTray = new TPopupMenu(this);
    pmuTray->setObjectName(QStringLiteral("pmuTray"));
    pmiSetup = AddMenuItem("pmiSetup", tr("Настройки..."), piSetup);
    connect(pmiSetup, &QAction::triggered, this, &TfrmMain::pmiSetupClick);
    // Drawn bold; the tray icon runs it on a double click.
    pmuTray->setDefaultAction(pmiSetup);
    pmuTray->addSeparator();
    pmiStart = AddMenuItem("pmiStart", tr("Старт"), piStart);
    connect(pmiStart, &QAction::triggered, this,
            [this] { UpdateEngineClick(TRecordCommand::rcStart); });
    const TPauseResumeLook pause = PauseLook();
    pmiPauseResume = AddMenuItem("pmiPauseResume", pause.Caption, pause.ImageIndex);
    connect(pmiPauseResume, &QAction::triggered, this,
            [this] { UpdateEngineClick(FPauseResumeCommand); });
    pmiStop = AddMenuItem("pmiStop", tr("Стоп"), piStop);
    connect(pmiStop, &QAction::triggered, this,
            [this] { UpdateEngineClick(TRecordCommand::rcStop); });
    pmuTray->addSeparator();
    pmiOpenFolder = pmuTray->addAction(FolderButtonImage(), tr("Открыть папку log-файлов"));
    pmiOpenFolder->setObjectName(QStringLiteral("pmiOpenFolder"));
    connect(pmiOpenFolder, &QAction::triggered, this, &TfrmMain::pmiOpenFolderClick);
    pmiOpenLog = pmuTray->addAction(tr("Открыть log-файл за сегодня"));
    pmiOpenLog->setObjectName(QStringLiteral("pmiOpenLog"));
    connect(pmiOpenLog, &QAction::triggered, this, &TfrmMain::pmiOpenLogClick);
    pmuTray->addSeparator();
    pmiRestore = AddMenuItem("pmiRestore", tr("Восстановить"), piRestore);
    connect(pmiRestore, &QAction::triggered, this, &TfrmMain::pmiRestoreClick);
    pmiMinimize = AddMenuItem("pmiMinimize", tr("Свернуть"), piMinimize);
    connect(pmiMinimize, &QAction::triggered, this, &TfrmMain::pmiMinimizeClick);
    pmuTray->addSeparator();
    pmiClose = AddMenuItem("pmiClose", tr("Закрыть"), piClose);
    connect(pmiClose, &QAction::triggered, this, &TfrmMain::pmiCloseClick);
    // The tray menu's commands are the tool bar's context menu too, so that a desktop
    // without a tray still reaches them.
    ToolBar->addActions(pmuTray->actions());
    ToolBar->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The recording's buttons are enabled with their twins, which the state sets; a disabled
    // command still says in its tool tip what it would do.
    pmuTray->setToolTipsVisible(true);
    for (const auto& [button, item] :
         {std::pair{btnStart, pmiStart}, std::pair{btnPauseResume, pmiPauseResume},
          std::pair{btnStop, pmiStop}}) {
        item->setToolTip(button->toolTip());
        connect(item, &QAction::changed, button,
                [button, item] { button->setEnabled(item->isEnabled()); });
    }
    EnableCommands(FEngine.State());
}

void TfrmMain::CreateTray() {
    TrayIcon = new TZorTray(*FServices.Tray, this);
    TrayIcon->SetStateIcons(imgStateTray);
    TrayIcon->SetAnimatedIcons(imgAnimatedTray);
    TrayIcon->SetIconIndex(0);
    TrayIcon->SetIconUsed(TOIconUsed::iuState);
    TrayIcon->SetPopupMenu(pmuTray);
    // Visible stays off until the settings dialog applies its tray option.
    TrayIcon->SetOnClick(
        [this](QObject*, TMouseButton, TShiftState, int, int) { TrayIconClick(); });
}

} // namespace ostrel

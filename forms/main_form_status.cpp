// The main window's status bar: the clock, the hint by pointer position, the link panels.
#include "main_form.h"

#include "about/app_info.h"
#include "controls/image_list.h"
#include "desktop/shell_open.h"
#include "desktop/user_dialogs.h"
#include "engine/engine.h"
#include "engine/signal_texts.h"
#include "forms/main_status_bar.h"
#include "forms/status_widths.h"
#include "forms/status_zones.h"
#include "platform/clock.h"
#include "settings/setting_keys.h"
#include "text/date_format.h"

#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

namespace ostrel {

namespace {

constexpr int LinkPicturesFirst = 7; // imgBarMenu: 7 home page, 8 mail, 9 about
constexpr int MailPanel = 5;         // its picture sits one pixel lower

QString NoTrayText() {
    return TfrmMain::tr("Области уведомлений (трея) нет: окно сворачивается на панель задач,\n"
                        "команды меню трея - в контекстном меню панели кнопок");
}

QString MailSubject() {
    return TfrmMain::tr("Рецензия на разработку \"%1\" (Версия %2)")
        .arg(QString::fromUtf8(AppTitle), QString::fromUtf8(AppVersion));
}

QString AboutText(const QString& credit) {
    return QString::fromUtf8(AppTitle) + QStringLiteral("\r\n") +
           TfrmMain::tr("Версия %1").arg(QString::fromUtf8(AppVersion)) +
           QStringLiteral("\r\n\r\n") + credit;
}

// The hints' long forms, with the month and day names of the window's language.
QString LongTimeText(const QDateTime& value) {
    return FormatDateTime(TfrmMain::tr("hh часов mm минут"), value);
}

QString LongDateText(const QDateTime& value) {
    return FormatDateTime(TfrmMain::tr("d MMMM yyyy года, dddd"), value);
}

// The caption, and below it the value when there is one.
QString TwoLineHint(const QString& caption, const QString& value) {
    return value.isEmpty() ? caption : caption + u'\n' + value;
}

// The port the engine records from, and the device it opens: a hand edit of the settings
// file waits for the next run, as the recording does.
QString PortHint(const TCEngine& engine, const FormServices& services) {
    const SerialPort* comm = engine.Comm();
    if (!comm)
        return {};
    // While recording, what is open, not what the settings chose since.
    const std::optional<TCommPort> opened = engine.OpenedPort();
    const int port = int(opened.value_or(comm->CommPort()));
    QString device = opened ? comm->OpenedDevice() : QString();
    if (device.isEmpty())
        device = PortDeviceInUse(services, port);
    if (device.isEmpty())
        return {};
    return TfrmMain::tr("Порт %1: %2").arg(PortName(port), device);
}

} // namespace

void TfrmMain::TimerTimer() {
    const QDateTime now = FServices.Time->Now();
    const TFormatSettings& formats = RegionalFormatSettings();
    StatusBar->SetPanelText(1, FormatDateTime(formats.ShortTimeFormat, now));
    StatusBar->SetPanelText(2, FormatDateTime(formats.ShortDateFormat, now));
    SayNoTrayOnce();
}

void TfrmMain::SayNoTrayOnce() {
    // A tray host that starts with the session may come a little after the program.
    constexpr int TicksBeforeSaying = 3;
    if (FNoTraySaid || !isVisible() || isMinimized() || ++FTicksShown < TicksBeforeSaying)
        return;
    if (!TrayMissing())
        return;
    FNoTraySaid = true;
    QToolTip::showText(StatusBar->mapToGlobal(StatusBar->PanelRect(0).topLeft()), NoTrayText(),
                       StatusBar);
}

QString TfrmMain::SecondStartTurnedAwayText(const QString& settingsFile) {
    // The file on a line of its own: a path makes a long line, and a balloon wider than the
    // screen would leave the window.
    QString text = tr("Отклонён второй запуск: программа уже открыта в этом окне");
    if (!settingsFile.isEmpty())
        text += u'\n' + tr("Файл настроек того запуска: %1").arg(settingsFile);
    return text;
}

void TfrmMain::SayASecondStartTurnedAway(const QString& settingsFile) {
    RestoreApp();
    FSecondStartTurnedAway =
        FormatDateTime(RegionalFormatSettings().ShortTimeFormat, FServices.Time->Now()) +
        QStringLiteral(" ") + SecondStartTurnedAwayText(settingsFile);
    ShowTurnedAwayBalloon();
    // The window manager may activate the window a moment later, or never (focus stealing
    // prevention): the balloon goes again when it does, within a while.
    FTurnedAwayBalloonPending = true;
    QTimer::singleShot(3000, this, [this] { FTurnedAwayBalloonPending = false; });
}

void TfrmMain::ShowTurnedAwayBalloon() {
    // On the loop's next turn, after the window has been shown and raised.
    QTimer::singleShot(0, this, [this] {
        QToolTip::showText(StatusBar->mapToGlobal(StatusBar->PanelRect(0).topLeft()),
                           FSecondStartTurnedAway, StatusBar);
    });
}

void TfrmMain::SayTurnedAwayAgainOnceActive() {
    if (!FTurnedAwayBalloonPending)
        return;
    FTurnedAwayBalloonPending = false;
    ShowTurnedAwayBalloon();
}

QString TfrmMain::StatusHint(TStatusZone zone) const {
    switch (zone) {
    case TStatusZone::None:
        return {};
    case TStatusZone::State: {
        QStringList lines;
        // A text too long for the panel is read whole here.
        if (StatusBar->PanelTextCut(0))
            lines << StatusBar->PanelText(0);
        lines << PortHint(FEngine, FServices);
        if (FSilentSince)
            lines << SilenceText(*FSilentSince);
        lines << FAlarmCommandFailure << FLogNotice << DayFiguresText(FDayFigures);
        lines << FSettingsMistakes << FSecondStartTurnedAway;
        if (TrayMissing())
            lines << NoTrayText();
        lines.removeAll(QString());
        return lines.join(u'\n');
    }
    case TStatusZone::Time:
        return LongTimeText(FServices.Time->Now());
    case TStatusZone::Date:
        return LongDateText(FServices.Time->Now());
    case TStatusZone::LogFile:
        return FEngine.GetLogFileName();
    case TStatusZone::HomePage:
        return TwoLineHint(tr("Домашняя страница"), FLinks.HomePageSite);
    case TStatusZone::Mail:
        return TwoLineHint(tr("Письмо автору"), FLinks.MailAddress);
    case TStatusZone::About:
        return tr("О программе");
    }
    return {};
}

void TfrmMain::SetLinks(const TAppLinks& links) {
    FLinks = links;
    StatusBar->SetPanelWidths(StatusPanelWidths(
        StatusBar->fontMetrics(), {!FLinks.HomePageSite.isEmpty(), !FLinks.MailAddress.isEmpty()}));
}

void TfrmMain::StatusBarMouseMove(int x) {
    const TStatusZone zone = StatusZoneAt(x, StatusBar->Widths());
    StatusBar->SetHint(StatusHint(zone));
    // A hand only where a press leads somewhere.
    if (LinkTarget(zone))
        StatusBar->setCursor(Qt::PointingHandCursor);
    else
        StatusBar->unsetCursor();
}

bool TfrmMain::LinkTarget(TStatusZone zone) const {
    switch (zone) {
    case TStatusZone::HomePage:
        return !FLinks.HomePageSite.isEmpty();
    case TStatusZone::Mail:
        return !FLinks.MailAddress.isEmpty();
    case TStatusZone::About:
        return true;
    default:
        return false;
    }
}

void TfrmMain::StatusBarMouseDown(int x) {
    switch (StatusZoneAt(x, StatusBar->Widths())) {
    case TStatusZone::HomePage:
        if (!FLinks.HomePageSite.isEmpty())
            FServices.Shell->Open(QUrl(FLinks.HomePageSite + FLinks.HomePagePath));
        break;
    case TStatusZone::Mail:
        // The subject goes as it is; QUrl encodes what a mail link cannot carry.
        if (!FLinks.MailAddress.isEmpty()) {
            FServices.Shell->Open(QUrl(QStringLiteral("mailto:") + FLinks.MailAddress +
                                           QStringLiteral("?subject=") + MailSubject(),
                                       QUrl::TolerantMode));
        }
        break;
    case TStatusZone::About:
        FServices.Dialogs->MessageBox(this, tr("О программе"), AboutText(FLinks.AboutCredit));
        break;
    default:
        break;
    }
}

void TfrmMain::StatusBarDrawPanel(QPainter& canvas, int panel, const QRect& rect) const {
    // A link with nowhere to go shows no picture, rather than one that does nothing.
    const TStatusZone zone = panel == MailPanel       ? TStatusZone::Mail
                             : panel == MailPanel - 1 ? TStatusZone::HomePage
                                                      : TStatusZone::About;
    if (!LinkTarget(zone))
        return;
    const QPoint at = rect.topLeft() + QPoint(0, panel == MailPanel ? 1 : 0);
    canvas.drawPixmap(
        at, imgBarMenu->Pixmap(panel - TMainStatusBar::FirstDrawnPanel + LinkPicturesFirst));
}

} // namespace ostrel

#include "status_widths.h"

#include "engine/state_texts.h"
#include "text/date_format.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace ostrel {

namespace {

constexpr int StatePanel = 0;
constexpr int TimePanel = 1;
constexpr int DatePanel = 2;
constexpr int LogPanel = 3;
constexpr int HomePagePanel = 4;
constexpr int MailPanel = 5;
// The gap, the bevel and the text's margins a panel adds around its text.
constexpr int TextFrame = 8;
// What the log panel keeps at least: most of a name; its hint has the whole path.
constexpr int LogPanelLeast = 80;

int WidestText(const QFontMetrics& metrics, const QStringList& texts) {
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest + TextFrame;
}

} // namespace

TMainStatusBar::TPanelWidths StatusPanelWidths(const QFontMetrics& metrics, TLinkPanels links) {
    TMainStatusBar::TPanelWidths widths = TMainStatusBar::PanelWidths;
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    if (!links.HomePage)
        widths[HomePagePanel] = 0;
    if (!links.Mail)
        widths[MailPanel] = 0;
    // Every digit is tried in each place, since a font's digits need not share one width.
    QStringList times;
    QStringList dates;
    // The date's form is the language's; its digits are tried as the time's.
    const QString dateShape = FormatDateTime(RegionalFormatSettings().ShortDateFormat,
                                             QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    for (char digit = '0'; digit <= '9'; ++digit) {
        const QString d(QLatin1Char{digit});
        times << d.repeated(2) + u':' + d.repeated(2) + u':' + d.repeated(2);
        dates << QString(dateShape).replace(QRegularExpression(QStringLiteral("\\d")), d);
    }
    widths[TimePanel] = std::max(widths[TimePanel], WidestText(metrics, times));
    widths[DatePanel] = std::max(widths[DatePanel], WidestText(metrics, dates));
    // A pause's count as long as a day at 9600 baud flat out (80 MB) makes it.
    QStringList states{PortLostText(), PausedText(99999999)};
    for (TRecordState state : {TRecordState::rsStopped, TRecordState::rsPaused,
                               TRecordState::rsResumed, TRecordState::rsStarted})
        states << StateText(state);
    widths[StatePanel] = std::max(widths[StatePanel], WidestText(metrics, states));
    // The log panel gives the state panel what it needs down to its least; beyond that the
    // state panel's hint has the whole text.
    const int shared = total - std::accumulate(widths.begin(), widths.end(), 0) +
                       widths[StatePanel] + widths[LogPanel];
    widths[LogPanel] = std::max(LogPanelLeast, shared - widths[StatePanel]);
    widths[StatePanel] = shared - widths[LogPanel];
    return widths;
}

} // namespace ostrel

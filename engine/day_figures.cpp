/*
 * Counts received bytes and lines for the current day and for the run, and puts them into words.
 * Recorded, LineEnded and ArrivedWhilePaused add to one stored set of figures, and Figures hands
 * out a copy fitted to the day asked for. The last data's time is held apart as milliseconds and
 * becomes a date only in that copy.
 */
#include "day_figures.h"

#include <QCoreApplication>

namespace ostrel {

namespace {

struct DayFigureTexts {
    Q_DECLARE_TR_FUNCTIONS(DayFigures)
};

} // namespace

void TDayFigureCounter::StartDay(const QDate& day) {
    if (FFigures.Day == day)
        return;
    FFigures.Day = day;
    FFigures.BytesToday = 0;
    FFigures.LinesToday = 0;
}

void TDayFigureCounter::Recorded(std::int64_t bytes, std::int64_t lines, const QDate& day,
                                 std::int64_t nowMs) {
    StartDay(day);
    FFigures.BytesToday += bytes;
    FFigures.LinesToday += lines;
    FFigures.BytesThisRun += bytes;
    FFigures.LinesThisRun += lines;
    // A call with 0 bytes may still count a line, but must not move the time of the last data.
    if (bytes > 0) {
        FLastDataMs = nowMs;
        FDataCame = true;
    }
}

void TDayFigureCounter::ArrivedWhilePaused(std::int64_t bytes, std::int64_t nowMs) {
    FFigures.PausedBytes += bytes;
    FFigures.PauseBytes += bytes;
    if (bytes > 0) {
        FLastDataMs = nowMs;
        FDataCame = true;
    }
}

void TDayFigureCounter::LineError() {
    ++FFigures.LineErrors;
}

// Takes no day, so the line goes to the day held, even if the clock has passed midnight.
void TDayFigureCounter::LineEnded() {
    ++FFigures.LinesToday;
    ++FFigures.LinesThisRun;
}

// Replaces today's figures rather than adding to them; the run's stay as they are.
void TDayFigureCounter::Resume(const QDate& day, std::int64_t bytes, std::int64_t lines) {
    FFigures.Day = day;
    FFigures.BytesToday = bytes;
    FFigures.LinesToday = lines;
}

TDayFigures TDayFigureCounter::Figures(const QDate& today) const {
    TDayFigures figures = FFigures;
    if (FDataCame)
        // In UTC, which needs no look-up of the zone: the figures are made for every chunk.
        figures.LastData = QDateTime::fromMSecsSinceEpoch(FLastDataMs, Qt::UTC);
    // Only the copy is zeroed: 100 bytes held for yesterday read as 0 today, yet stay stored until
    // StartDay.
    if (figures.Day != today) {
        figures.Day = today;
        figures.BytesToday = 0;
        figures.LinesToday = 0;
    }
    return figures;
}

QString DayFiguresText(const TDayFigures& figures) {
    const QString last =
        figures.LastData.isValid()
            ? figures.LastData.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
            : DayFigureTexts::tr("не было");
    // "Байт: N" rather than "N байт", which would need the word's form for each number.
    return DayFigureTexts::tr("Сегодня - байт: %1, строк: %2\n"
                              "С запуска - байт: %3, строк: %4\n"
                              "Во время паузы (не записано) - байт: %5\n"
                              "Ошибок линии: %6\n"
                              "Последние данные: %7")
        .arg(figures.BytesToday)
        .arg(figures.LinesToday)
        .arg(figures.BytesThisRun)
        .arg(figures.LinesThisRun)
        .arg(figures.PausedBytes)
        .arg(figures.LineErrors)
        .arg(last);
}

} // namespace ostrel

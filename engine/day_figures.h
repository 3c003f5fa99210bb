#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace ostrel {

// What has arrived on the port: today's received bytes and lines (the day's earlier runs'
// too) and this run's, a line as line_ends.h ends it; the bytes that came while recording
// was paused and so were not recorded, the line errors the port reported, and when the last
// data came.
struct TDayFigures {
    QDate Day; // of the "today" figures
    std::int64_t BytesToday = 0;
    std::int64_t LinesToday = 0;
    std::int64_t BytesThisRun = 0;
    std::int64_t LinesThisRun = 0;
    std::int64_t PausedBytes = 0; // this run
    std::int64_t PauseBytes = 0;  // of the pause going on, or of the last one
    std::int64_t LineErrors = 0;  // this run
    QDateTime LastData;           // invalid until data comes; in UTC
    bool operator==(const TDayFigures&) const = default;
};

// Keeps the figures as data arrives; a new day starts today's figures from nothing.
class TDayFigureCounter {
public:
    // Received bytes that go to the log on `day`, and the lines they end; `nowMs` since the
    // epoch, as the time of day is made only when the figures are asked for.
    void Recorded(std::int64_t bytes, std::int64_t lines, const QDate& day, std::int64_t nowMs);
    // Received bytes that no one records, since recording is paused.
    void ArrivedWhilePaused(std::int64_t bytes, std::int64_t nowMs);
    // A pause starts its own count; the run's goes on.
    void PauseBegan() { FFigures.PauseBytes = 0; }
    void LineError();
    // A line the program ended for the received bytes (at a stop, a report, midnight).
    void LineEnded();
    // Today's figures start from what earlier runs received on `day`.
    void Resume(const QDate& day, std::int64_t bytes, std::int64_t lines);
    // Whether today's figures are those of `day`.
    bool Counts(const QDate& day) const { return FFigures.Day == day; }
    // As of `today`: today's figures are nothing when no data has come on that day.
    TDayFigures Figures(const QDate& today) const;

private:
    void StartDay(const QDate& day);

    TDayFigures FFigures; // but LastData
    std::int64_t FLastDataMs = 0;
    bool FDataCame = false;
};

// The figures in words, a line each, as the window's hint and headless's stop show them.
QString DayFiguresText(const TDayFigures& figures);

} // namespace ostrel

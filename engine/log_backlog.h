#pragma once

#include "text/code_page.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace ostrel {

// "потеряно N байт: log-файл не принимал запись": the words for bytes that never reached the
// log, wherever the loss is shown (in the language of the run) and in the marker line (the
// log's own words, whatever the language).
QString LostBytesText(std::int64_t count);
QString LostBytesMark(std::int64_t count);

// A count as a translation's plural form takes it: the count itself where it fits an int.
int PluralCount(std::int64_t count);

// The line put into the log where bytes were dropped: "--- dd.mm.yyyy hh:nn:ss Ostrel: <text>
// ---" and CR LF, in the data code page like the received lines around it.
QByteArray MarkerLine(const QDateTime& at, const QString& text, TCodePage page);

// Received text that the log file has not taken yet. A disk that refuses writes for days
// must not take the machine's memory with it, so the text is kept only up to Limit; a line
// that does not fit is dropped whole (the newest go, the kept text stays one piece) and
// counted, and so is every line after it until the file takes writes again: one gap per
// outage. Its count goes into the log as a marker line at the place of the gap, ahead of the
// first line kept after it, or at the end once everything kept is written.
class TLogBacklog {
public:
    static constexpr qsizetype Limit = qsizetype(64) * 1024 * 1024;

    bool IsEmpty() const { return FText.isEmpty(); }
    const QByteArray& Text() const { return FText; }
    // False when `line` was dropped. `page` is the marker's, should the line close a gap.
    bool Add(const QByteArray& line, const QDateTime& now, TCodePage page);
    bool Fits(qsizetype size) const { return FText.size() + size <= Limit; }
    // The first `count` bytes reached the file.
    void Written(qsizetype count);

    // Dropped since the last marker; the marker comes once the kept text is written.
    std::int64_t Gap() const { return FGap; }
    // Puts the marker of the gap at the end of the kept text, on a line of its own: a line
    // still open there is ended first.
    void CloseGap(const QDateTime& now, TCodePage page);
    // Every byte dropped in this run, marked or not.
    std::int64_t Dropped() const { return FDropped; }

private:
    // The most room a new text gets up front, and the most an empty one keeps.
    static constexpr qsizetype MaxRoom = qsizetype(1) << 20;

    QByteArray FText;
    qsizetype FRoom = 0; // the room the last text written had taken
    std::int64_t FGap = 0;
    bool FWrittenSinceGap = false;
    std::int64_t FDropped = 0;
    // The last byte taken ended a line: a marker put after it stands on a line of its own.
    bool FAtLineStart = true;
};

} // namespace ostrel

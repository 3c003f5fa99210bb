#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace ostrel {

// The words of the silent-line alarm and of the event lines of the log: the window, headless
// and the log say them alike. What is shown speaks the language of the run; the event lines
// (the marks) are stored and keep the program's own words in every language.

// "Нет данных с 22.12.2026 10:15:03".
QString SilenceText(const QDateTime& since);
// "Нет данных с 10:15:03": for the narrow state panel; the hint has the date.
QString SilenceShortText(const QDateTime& since);
// "Данные снова поступают, тишина длилась 17 мин 20 с".
QString DataBackText(const QDateTime& since, const QDateTime& until);

// The texts of the event lines (the marker line's part after "Ostrel: ").
QString RecordingStartedMark(const QString& port);
QString RecordingPausedMark();
// "запись возобновлена, не записано байт: 621": what the pause did not record.
QString RecordingResumedMark(std::int64_t notRecorded);
QString RecordingStoppedMark();
QString PortLostMark(const QString& port);
QString PortBackMark(const QString& port);
// A start nobody clicked waits for its device; the device has opened.
QString DeviceAwaitedMark(const QString& port, bool busy);
QString DeviceOpenedMark(const QString& port);
QString SilenceMark(const QDateTime& since);
QString DataBackMark(const QDateTime& since, const QDateTime& until);

// The words of the arguments the alarm's command gets after the user's own.
inline constexpr char SilentEvent[] = "silent"; // then the silence's start
inline constexpr char DataEvent[] = "data";     // then the silence's start and end
inline constexpr char EndedEvent[] = "ended";   // a pause or stop ended it: start and end
// The times of the arguments: local time, ISO 8601 ("2026-12-22T10:15:03").
QString CommandTime(const QDateTime& time);

} // namespace ostrel

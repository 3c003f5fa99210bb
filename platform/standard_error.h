#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel {

// How grave a report is, as syslog's priorities number it: a journal files each line under it,
// so that `journalctl -p warning` finds a full disk or a lost port among the rest.
enum class ReportPriority {
    Critical = 2,
    Error = 3,   // data lost or at risk, a start that fails
    Warning = 4, // recording goes on, something wants looking at
    Info = 6,
    Debug = 7,
};

// One report of the program's on standard error, "Ostrel: <text>", flushed at once so that a
// journal has it even if the program ends next. When standard error is the journal, each line
// starts with the priority's prefix ("<4>"), which it takes and strips.
void ReportOnStandardError(const QString& text, ReportPriority priority);

// Whether `journalStream` (JOURNAL_STREAM's "device:inode") names the file open as
// `descriptor`: the service manager connected it to the journal.
bool IsJournalStream(const QByteArray& journalStream, int descriptor);

// `text` as lines for standard error: "<N>" before each when `journal`, "Ostrel: " before
// the first, a line end after the last.
QByteArray StandardErrorLines(const QString& text, ReportPriority priority, bool journal);

} // namespace ostrel

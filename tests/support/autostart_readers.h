#pragma once

// Readers of the autostart places: the two entry formats, written from their documented rules
// and independent of the program's writers, so that a test sees an entry as a session would;
// and the folders themselves.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

namespace ostrel::test {

// A key of the desktop entry's main group with the string escapes undone; nothing when the
// key is missing or the line breaks the escape rules.
std::optional<QString> DesktopEntryValue(const QByteArray& entry, const QString& key);

// The arguments of an Exec value (escapes already undone): quoting, then "%%", undone.
// Nothing when the value breaks the quoting rules or holds a field code.
std::optional<QStringList> DesktopExecArguments(const QString& exec);

// A key of one section of a unit file, as written.
std::optional<QString> UnitFileValue(const QByteArray& unit, const QString& section,
                                     const QString& key);

// The words of an ExecStart value as systemd reads them: "%%" undone, then quotes and C
// escapes, then "$$" in the arguments. Nothing for another specifier, a command prefix, broken
// quoting or a variable.
std::optional<QStringList> SystemdCommandWords(const QString& value);

// What a symbolic link holds, as written; empty for anything else.
QByteArray LinkText(const QString& path);

// Every file and link below `root`, relative to it.
std::set<QString> EntriesBelow(const QString& root);

} // namespace ostrel::test

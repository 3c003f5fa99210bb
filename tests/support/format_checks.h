#pragma once

// The desktop's own checkers of the files the program writes: what a session or systemd would
// say of them.

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::test {

struct ToolRun {
    int ExitCode = -1;
    QString Output;
};

// Runs a checker the machine may lack; nothing when it is not installed.
std::optional<ToolRun> RunIfInstalled(const QString& tool, const QStringList& arguments);

// `systemd-analyze verify` of a unit file; it also checks that the programs it starts are there.
std::optional<ToolRun> VerifyUnit(const QString& path);

// `desktop-file-validate` of a desktop entry.
std::optional<ToolRun> ValidateDesktopEntry(const QString& path);

} // namespace ostrel::test

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// The ExecStart value that starts exactly `program` with exactly `arguments`, or nothing when
// systemd cannot start that path: one that is not absolute. A path that systemd refuses as a
// program's name however it is quoted (a quote, an apostrophe, a backslash or a control
// character) is started through /usr/bin/env, which takes it as an argument; nothing too when
// such a path holds a '=', which env would read as a variable to set.
std::optional<QString> SystemdExecStart(const QString& program, const QStringList& arguments);

// A user unit that runs `execStart` with the graphical session and is installed for it.
QByteArray GraphicalSessionUnitText(const QString& description, const QString& execStart);

// The target the unit is enabled for, and the folder of its enabling links.
inline constexpr char GraphicalSessionTarget[] = "graphical-session.target";
inline constexpr char GraphicalSessionWants[] = "graphical-session.target.wants";

} // namespace ostrel

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrel {

// The ExecStart value that starts exactly `program` and nothing else, or nothing when
// systemd cannot start that path: one that is not absolute, or that holds a quote, an
// apostrophe, a backslash or a control character, which systemd refuses in a program's name
// however it is quoted.
std::optional<QString> SystemdExecStart(const QString& program);

// A user unit that runs `execStart` with the graphical session and is installed for it.
QByteArray GraphicalSessionUnitText(const QString& description, const QString& execStart);

// The target the unit is enabled for, and the folder of its enabling links.
inline constexpr char GraphicalSessionTarget[] = "graphical-session.target";
inline constexpr char GraphicalSessionWants[] = "graphical-session.target.wants";

} // namespace ostrel

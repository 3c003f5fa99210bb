#pragma once

#include "engine/record_state.h"
#include "ports/port_absence.h"

#include <QString>

#include <cstdint>

namespace ostrel {

// The words of the recording's states: the window shows them, and headless writes the same
// lines on standard error, so that logs of both read alike. In the language of the run.

QString StateText(TRecordState state);
// The paused state with what the pause has not recorded so far.
QString PausedText(std::int64_t notRecorded);
// Shown instead of the state while the port is lost and being opened again.
QString PortLostText();
// Shown instead of the state while a start nobody clicked waits for its device; empty for
// PortAbsence::None.
QString DeviceAwaitedText(PortAbsence absence, const QString& device);

} // namespace ostrel

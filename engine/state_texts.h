#pragma once

#include "engine/record_state.h"

#include <QString>

namespace ostrel {

// The words of the recording's states: the window shows them, and headless writes the same
// lines on standard error, so that logs of both read alike. In the language of the run.

QString StateText(TRecordState state);
// Shown instead of the state while the port is lost and being opened again.
QString PortLostText();

} // namespace ostrel

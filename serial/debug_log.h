#pragma once

#include <QString>

namespace ostrel {

// Diagnostics of the serial component, in English: the logging category "ostrel.serial",
// written to a text file. Off while the file name is empty; the component takes the name from
// the environment variable OSTREL_DEBUG_FILE. The first call puts the file's handler in front
// of the message handler installed before it, which keeps every other message.
void SetDebugFileName(const QString& fileName);

// One whole line, also when several threads write at once.
void DebugLine(const QString& text);
// The prefix, then the system's text for the error in double quotes.
void DebugSystemError(int error, const char* prefix);
// To the debugger's output (the logging category "ostrel.debugger", off by default).
void OutputDebugString(const char* text);

} // namespace ostrel

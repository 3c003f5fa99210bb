#pragma once

#include "platform/files.h"
#include "platform/whole_file.h"

#include <QByteArray>
#include <QString>

namespace ostrel {

// Adds `data` at the end of the file, creating it with `newFileMode` when it is missing, or
// leaves it as it was: the room for all of it is reserved before the first byte is written,
// and a write that fails anyway is cut off again, so a full disk never leaves half of it and
// never touches what the file held. A symbolic link at the name, anything but a regular file
// and a file of another user are refused, and nothing is written to them.
// With TornLine::End, a file whose last byte is neither CR nor LF gets CR LF ahead of `data`.
ReplaceResult AppendWhole(const QString& path, const QByteArray& data, unsigned newFileMode,
                          TornLine torn = TornLine::Keep);

} // namespace ostrel

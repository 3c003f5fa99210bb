#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel {

// Gives the file `data` for readers that must never see it half-written: into a temporary file
// beside it (a dot, the name, a dot and a random part, so that a reader picking files by their
// ending passes it by), which then takes the name. The file gets exactly `mode`, whatever the
// umask, since it is written for another user's program. Unlike ReplaceFile nothing is synced:
// the file is remade within seconds, and a sync would hold up the caller's loop on a slow
// disk. An empty text, or the system's reason for the step that failed.
QString PublishFile(const QString& path, const QByteArray& data, unsigned mode);

} // namespace ostrel

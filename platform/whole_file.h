#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel {

// What a whole-file write does with a symbolic link at the name.
enum class LinkAtName {
    Follow, // the link's final target gets the new content, the link stays
    Refuse, // the write fails and neither the link nor its target changes
};

struct ReplaceOptions {
    LinkAtName Link = LinkAtName::Follow;
    unsigned NewFileMode = 0666; // for a file that was not there; the umask applies
};

struct ReplaceResult {
    int Error = 0;  // errno of the step that failed, 0 when the file holds the new content
    QString Reason; // the failure in words, for a message after the file's name
    bool Ok() const { return Error == 0; }
};

// Gives the file exactly `data`, or leaves it as it was: everything goes to a temporary file
// beside it, flushed to the disk and checked, which then takes the name. A file that was
// there keeps its permission bits. Where the folder takes no new file but the file itself is
// writable, the file is rewritten in place only after its whole size is reserved, so a full
// disk cannot leave it empty or half-written.
ReplaceResult ReplaceFile(const QString& path, const QByteArray& data,
                          const ReplaceOptions& options);

} // namespace ostrel

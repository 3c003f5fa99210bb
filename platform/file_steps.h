#pragma once

#include "platform/files.h"
#include "platform/whole_file.h"

#include <QByteArray>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace ostrel {

// The steps the whole-file writers share, each reporting the errno of the step that failed.

ReplaceResult FileFailure(int error);
ReplaceResult FileFailure(int error, const char* reason);

int FlushToDisk(int descriptor);
// A failed close can be the first report of a failed write (NFS, for one).
int CloseChecked(FileHandle& file);

// The last byte of the open file of `size` bytes; none for an empty file or one that cannot
// be read.
std::optional<char> LastByteOf(int descriptor, off_t size);

// fallocate and ftruncate through signals; 0 or the errno.
int Reserve(int descriptor, int mode, off_t offset, off_t length);
int Truncate(int descriptor, off_t length);

// Whose file a writer may use.
enum class FileOwner {
    Anyone, // whoever may write it
    Self,   // only the user running the program: in a shared folder another user may have
            // put a file at the name first, to read or change what goes into it
};

// Refuses what `info` describes when it is no regular file (EINVAL; EISDIR for a folder), or,
// for FileOwner::Self, a file of another user (EPERM), with what stands there and what to do.
ReplaceResult CheckFileKind(const struct stat& info, FileOwner owner);

// Opens `name` (a system file name) without following a link at it and refuses anything but
// a regular file (and, for FileOwner::Self, a file of another user); with O_NONBLOCK, so
// that a pipe at the name cannot hang the open. `size` gets the file's length. On a refusal
// the file is closed again.
ReplaceResult OpenRegularFile(const QByteArray& name, int flags, mode_t newFileMode,
                              FileHandle* file, off_t* size = nullptr,
                              FileOwner owner = FileOwner::Anyone);

} // namespace ostrel

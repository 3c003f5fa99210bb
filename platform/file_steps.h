#pragma once

#include "platform/files.h"
#include "platform/whole_file.h"

#include <QByteArray>

#include <sys/types.h>

namespace ostrel {

// The steps the whole-file writers share, each reporting the errno of the step that failed.

ReplaceResult FileFailure(int error);
ReplaceResult FileFailure(int error, const char* reason);

int FlushToDisk(int descriptor);
// A failed close can be the first report of a failed write (NFS, for one).
int CloseChecked(FileHandle& file);

// fallocate and ftruncate through signals; 0 or the errno.
int Reserve(int descriptor, int mode, off_t offset, off_t length);
int Truncate(int descriptor, off_t length);

// Opens `name` (a system file name) without following a link at it and refuses anything but
// a regular file; with O_NONBLOCK, so that a pipe at the name cannot hang the open.
// `size` gets the file's length.
ReplaceResult OpenRegularFile(const QByteArray& name, int flags, mode_t newFileMode,
                              FileHandle* file, off_t* size = nullptr);

} // namespace ostrel

#include "file_append.h"

#include "file_steps.h"
#include "files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ostrel {

namespace {

// Back to the length it had: what this call wrote goes, and so does the reserved room.
void CutBack(int descriptor, off_t length) {
    Truncate(descriptor, length);
}

// A look of its own, since the write's descriptor cannot read; a file that cannot be looked
// at is taken as whole.
bool EndsTorn(const QByteArray& name) {
    FileHandle file;
    off_t size = 0;
    if (!OpenRegularFile(name, O_RDONLY, 0, &file, &size).Ok())
        return false;
    const std::optional<char> last = LastByteOf(file.Descriptor(), size);
    return last && *last != '\r' && *last != '\n';
}

} // namespace

ReplaceResult AppendWhole(const QString& path, const QByteArray& givenData, unsigned newFileMode,
                          TornLine tornLine) {
    const std::optional<QByteArray> name = SystemFileName(path);
    if (!name)
        return FileFailure(EINVAL, "Name contains a control character");
    const bool torn = tornLine == TornLine::End && EndsTorn(*name);
    FileHandle file;
    off_t oldSize = 0;
    if (ReplaceResult opened = OpenRegularFile(*name, O_WRONLY | O_CREAT, mode_t(newFileMode),
                                               &file, &oldSize, FileOwner::Self);
        !opened.Ok())
        return opened;
    if (givenData.isEmpty())
        return {};
    const QByteArray data = torn && oldSize > 0 ? "\r\n" + givenData : givenData;
    // A file system without reservations still gets the cut-back below. The file keeps its
    // length while the room is reserved: should the program die before the write, no block
    // of zeros is left at its end.
    if (const int error =
            Reserve(file.Descriptor(), FALLOC_FL_KEEP_SIZE, oldSize, off_t(data.size()));
        error != 0 && error != EOPNOTSUPP) {
        CutBack(file.Descriptor(), oldSize);
        return FileFailure(error);
    }
    if (::lseek(file.Descriptor(), oldSize, SEEK_SET) < 0)
        return FileFailure(errno);
    const WriteResult written = WriteAll(file.Descriptor(), data.constData(), data.size());
    int error = written.Error;
    if (error == 0)
        error = FlushToDisk(file.Descriptor());
    if (error != 0) {
        CutBack(file.Descriptor(), oldSize);
        return FileFailure(error);
    }
    if (const int error = CloseChecked(file))
        return FileFailure(error);
    return {};
}

} // namespace ostrel

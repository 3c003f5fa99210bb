/*
 * Writes the data to a temporary file in the target's directory, sets its mode and renames it over
 * the target, so a reader opening the path gets the old contents or the new. A failure once the
 * temporary file exists removes it and comes back as text.
 */
#include "published_file.h"

#include "errors/exception.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : FDescriptor(descriptor) {}
    ~Descriptor() {
        if (FDescriptor != -1)
            ::close(FDescriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return FDescriptor; }
    // Closed now, so that a failing close is seen; its errno, or 0.
    int Close() {
        const int result = ::close(FDescriptor);
        FDescriptor = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int FDescriptor;
};

bool WriteAll(int descriptor, const QByteArray& data) {
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t part =
            ::write(descriptor, data.constData() + done, std::size_t(data.size() - done));
        if (part < 0 && errno == EINTR)
            continue;
        // A zero-byte write sets no errno, so one is supplied for the caller to report.
        if (part == 0)
            errno = EIO;
        if (part <= 0)
            return false;
        done += part;
    }
    return true;
}

} // namespace

QString PublishFile(const QString& path, const QByteArray& data, unsigned mode) {
    const QByteArray name = QFile::encodeName(path);
    const qsizetype slash = name.lastIndexOf('/');
    // For "a/b.txt" this gives "a/.b.txt.XXXXXX"; without a slash, -1 + 1 takes an empty directory
    // part. mkostemp then replaces the X's in place.
    QByteArray temporary = name.left(slash + 1) + '.' + name.mid(slash + 1) + ".XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() == -1)
        return SystemErrorText(errno);
    int error = 0;
    if (::fchmod(file.Get(), mode_t(mode)) != 0 || !WriteAll(file.Get(), data))
        error = errno;
    // Closed even after an error, but a close failure does not replace an earlier one.
    if (const int closed = file.Close(); error == 0)
        error = closed;
    if (error == 0 && ::rename(temporary.constData(), name.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return SystemErrorText(error);
    }
    return {};
}

} // namespace ostrel

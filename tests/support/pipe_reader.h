#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace ostrel::test {

// The reading end of a named pipe, held open so that a write into the pipe would be taken,
// not refused.
class PipeReader {
public:
    explicit PipeReader(const QString& path)
        : FDescriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK)) {}
    ~PipeReader() {
        if (FDescriptor != -1)
            ::close(FDescriptor);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool IsOpen() const { return FDescriptor != -1; }
    // What writers have put into the pipe so far, without waiting.
    QByteArray Taken() const {
        QByteArray taken;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(FDescriptor, buffer, sizeof buffer)) > 0)
            taken.append(buffer, n);
        return taken;
    }

private:
    int FDescriptor;
};

} // namespace ostrel::test

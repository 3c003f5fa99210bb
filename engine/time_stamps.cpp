/*
 * Formats an arrival time and copies received text in runs, putting the stamp between them at line
 * starts.
 */
#include "time_stamps.h"

#include <QDateTime>

namespace ostrel {

QByteArray TimeStampText(std::int64_t msSinceEpoch) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msSinceEpoch);
    return local.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz ")).toLatin1();
}

QByteArray StampLineStarts(const QByteArray& text, const QByteArray& stamp, bool continuesLine) {
    QByteArray stamped;
    // Room for one or two stamps; further line ends only make the array grow.
    stamped.reserve(text.size() + stamp.size() * (continuesLine ? 1 : 2));
    if (!continuesLine)
        stamped += stamp;
    const qsizetype size = text.size();
    qsizetype copied = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const char byte = text[at];
        if (byte != '\n' && byte != '\r')
            continue;
        // A CR before an LF is one line end with it.
        if (byte == '\r' && at + 1 < size && text[at + 1] == '\n')
            continue;
        // With stamp "S ", "a\r\nb\n" becomes "S a\r\nS b\n": the last LF gets no stamp.
        if (at + 1 == size)
            break;
        stamped.append(text.constData() + copied, at + 1 - copied);
        stamped += stamp;
        copied = at + 1;
    }
    // Copies the unfinished last line; empty text adds nothing here.
    stamped.append(text.constData() + copied, size - copied);
    return stamped;
}

} // namespace ostrel

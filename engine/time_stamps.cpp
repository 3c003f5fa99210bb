/*
 * Makes arrival stamps, recognises them and puts them into received text. The format in
 * TimeStampText, the Pattern and TimeStampSize describe one layout and must change together.
 */
#include "time_stamps.h"

#include "engine/line_ends.h"

#include <QDateTime>

namespace ostrel {

QByteArray TimeStampText(std::int64_t msSinceEpoch) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msSinceEpoch);
    return local.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz ")).toLatin1();
}

bool StartsWithTimeStamp(const char* line, qsizetype size) {
    // A '0' stands for any digit, other characters for themselves; only the shape is checked, so
    // "99.99.9999" passes as a date.
    static constexpr char Pattern[] = "00.00.0000 00:00:00.000 ";
    static_assert(sizeof(Pattern) - 1 == TimeStampSize);
    if (size < TimeStampSize)
        return false;
    for (qsizetype at = 0; at < TimeStampSize; ++at) {
        const char byte = line[at];
        if (Pattern[at] == '0' ? byte < '0' || byte > '9' : byte != Pattern[at])
            return false;
    }
    return true;
}

QByteArray StampLineStarts(const QByteArray& text, const QByteArray& stamp, bool continuesLine) {
    QByteArray stamped;
    // Room for one stamp inside the text, plus one at its start; more lines make the array grow.
    stamped.reserve(text.size() + stamp.size() * (continuesLine ? 1 : 2));
    if (!continuesLine)
        stamped += stamp;
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    const char* copied = begin;
    for (const char* at = FindLineEnd(begin, end); at != end; at = FindLineEnd(copied, end)) {
        const char* const next = at + LineEndSize(at, end);
        // The next line has not begun: "a\nb\n" gets two stamps, not three.
        if (next == end)
            break;
        stamped.append(copied, next - copied);
        stamped += stamp;
        copied = next;
    }
    stamped.append(copied, end - copied);
    return stamped;
}

} // namespace ostrel

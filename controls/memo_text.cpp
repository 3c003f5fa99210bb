#include "memo_text.h"

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {

// A copy of just the bytes: a piece cut from a larger buffer must not keep all of it.
QByteArray Exact(const char* data, qsizetype size) {
    return size == 0 ? QByteArray() : QByteArray(data, size);
}

// Calls `onPiece` with each run of `bytes` a CR LF ends, and with the run after the last.
// memchr for the CR: a search for the pair goes a byte at a time, and this runs over every
// received byte.
template <typename OnPiece> void ForEachCrLfPiece(const QByteArray& bytes, OnPiece onPiece) {
    const char* const end = bytes.constData() + bytes.size();
    const char* begin = bytes.constData();
    for (const char* at = begin; at < end;) {
        const auto* cr = static_cast<const char*>(std::memchr(at, '\r', std::size_t(end - at)));
        if (cr == nullptr || cr + 1 == end)
            break;
        if (cr[1] != '\n') {
            at = cr + 1;
            continue;
        }
        onPiece(begin, cr - begin);
        begin = at = cr + 2;
    }
    onPiece(begin, end - begin);
}

} // namespace

TMemoText::TMemoText() : FLines(1) {}

MemoPosition TMemoText::End() const {
    return {LineCount() - 1, FLines.back().size()};
}

MemoPosition TMemoText::Clamp(MemoPosition at) const {
    at.Line = std::clamp<qsizetype>(at.Line, 0, LineCount() - 1);
    // The line is settled first, since its size limits the offset.
    at.Offset = std::clamp<qsizetype>(at.Offset, 0, Line(at.Line).size());
    return at;
}

MemoPosition TMemoText::Insert(MemoPosition at, std::vector<QByteArray> pieces) {
    at = Clamp(at);
    if (pieces.empty())
        return at;
    // Counted before the joins below, because the head and tail of the split line are already in
    // FSize.
    for (const QByteArray& piece : pieces)
        FSize += piece.size();
    QByteArray& line = FLines[std::size_t(at.Line)];
    if (pieces.size() == 1) {
        line.insert(at.Offset, pieces.front());
        return {at.Line, at.Offset + pieces.front().size()};
    }
    // Taken before the tail is appended, so the returned place is the end of the inserted text.
    // Putting "X" and "Y" at offset 2 of "abcd" gives "abX" and "Ycd" and returns offset 1 on the
    // second line.
    const qsizetype lastOffset = pieces.back().size();
    // The line's head goes before the first piece and its tail after the last.
    pieces.back().append(line.constData() + at.Offset, line.size() - at.Offset);
    pieces.front().prepend(line.constData(), at.Offset);
    // A piece cut from a larger buffer must not keep all of it.
    for (QByteArray& piece : pieces)
        piece.squeeze();
    // Must come before the insert into FLines, which may reallocate and leave this reference
    // dangling.
    line = std::move(pieces.front());
    FLines.insert(FLines.begin() + at.Line + 1, std::make_move_iterator(pieces.begin() + 1),
                  std::make_move_iterator(pieces.end()));
    return {at.Line + qsizetype(pieces.size()) - 1, lastOffset};
}

void TMemoText::AppendReceived(const QByteArray& bytes, bool ownLine) {
    if (ownLine)
        FLines.emplace_back();
    bool first = true;
    ForEachCrLfPiece(bytes, [&](const char* begin, qsizetype size) {
        FSize += size;
        if (!first) {
            FLines.push_back(Exact(begin, size));
            return;
        }
        first = false;
        QByteArray& last = FLines.back();
        if (last.isEmpty()) {
            last = Exact(begin, size);
        } else if (size > 0) {
            // Just its bytes: the line is done, a line break follows.
            QByteArray joined(last.size() + size, Qt::Uninitialized);
            std::memcpy(joined.data(), last.constData(), std::size_t(last.size()));
            std::memcpy(joined.data() + last.size(), begin, std::size_t(size));
            last = std::move(joined);
        }
    });
    FLines.emplace_back();
}

void TMemoText::Remove(MemoPosition from, MemoPosition to) {
    from = Clamp(from);
    to = Clamp(to);
    if (to < from)
        std::swap(from, to);
    if (from == to)
        return;
    QByteArray& first = FLines[std::size_t(from.Line)];
    if (from.Line == to.Line) {
        FSize -= to.Offset - from.Offset;
        first.remove(from.Offset, to.Offset - from.Offset);
        return;
    }
    const QByteArray& last = Line(to.Line);
    // Subtracts the first line's tail and the last line's head, then the whole lines between. From
    // offset 1 of "abcd" over "ef" to offset 2 of "ghi" that is 3 + 2 + 2 bytes, leaving "ai".
    FSize -= first.size() - from.Offset + to.Offset;
    for (qsizetype line = from.Line + 1; line < to.Line; ++line)
        FSize -= Line(line).size();
    first.truncate(from.Offset);
    first.append(last.constData() + to.Offset, last.size() - to.Offset);
    first.squeeze();
    // Erased last, as the reference to the last line is read until its tail has been joined on.
    FLines.erase(FLines.begin() + from.Line + 1, FLines.begin() + to.Line + 1);
}

void TMemoText::Clear() {
    // A new vector: clear() would keep the capacity of a whole day's lines.
    std::vector<QByteArray>(1).swap(FLines);
    FSize = 0;
}

QByteArray TMemoText::Between(MemoPosition from, MemoPosition to,
                              const QByteArray& lineBreak) const {
    from = Clamp(from);
    to = Clamp(to);
    if (to < from)
        std::swap(from, to);
    if (from.Line == to.Line)
        return Line(from.Line).mid(from.Offset, to.Offset - from.Offset);
    QByteArray text = Line(from.Line).mid(from.Offset);
    for (qsizetype line = from.Line + 1; line < to.Line; ++line)
        text += lineBreak + Line(line);
    text += lineBreak + Line(to.Line).left(to.Offset);
    return text;
}

QByteArray TMemoText::Bytes() const {
    qsizetype size = 0;
    for (const QByteArray& line : FLines)
        size += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        // An empty last line gets no CR LF, so the reserved size can be two bytes more than
        // needed.
        if (i + 1 == FLines.size() && FLines[i].isEmpty())
            break;
        bytes += FLines[i];
        bytes += "\r\n";
    }
    return bytes;
}

qsizetype TMemoText::ByteSize() const {
    // Lines "ab" and "" have one line end, 4 bytes in all; "ab" and "c" have two, 7 bytes.
    const qsizetype ended = FLines.back().isEmpty() ? LineCount() - 1 : LineCount();
    return FSize + 2 * ended;
}

QByteArray TMemoText::TakeFirstLines(qsizetype count) {
    count = std::clamp<qsizetype>(count, 0, LineCount() - 1);
    qsizetype size = 0;
    for (qsizetype line = 0; line < count; ++line)
        size += Line(line).size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (qsizetype line = 0; line < count; ++line) {
        bytes += Line(line);
        bytes += "\r\n";
    }
    // The two bytes added for each line end were never part of FSize.
    FSize -= size - 2 * count;
    FLines.erase(FLines.begin(), FLines.begin() + count);
    return bytes;
}

QByteArray TMemoText::TakeHead(qsizetype size) {
    QByteArray& line = FLines.front();
    size = std::clamp<qsizetype>(size, 0, line.size());
    QByteArray head = line.left(size);
    line = line.mid(size); // a new buffer: the old one held the head too
    FSize -= size;
    return head;
}

std::vector<QByteArray> SplitAtCrLf(const QByteArray& bytes) {
    std::vector<QByteArray> pieces;
    ForEachCrLfPiece(bytes, [&pieces](const char* begin, qsizetype size) {
        pieces.push_back(Exact(begin, size));
    });
    return pieces;
}

} // namespace ostrel

#pragma once

#include <QByteArray>

#include <compare>
#include <vector>

namespace ostrel {

// A place in the memo's text: a line and a byte offset within it.
struct MemoPosition {
    qsizetype Line = 0;
    qsizetype Offset = 0;
    auto operator<=>(const MemoPosition&) const = default;
};

// The memo's text as lines of bytes in the data code page, one byte a character, so that a
// day of received lines costs little more than its bytes. There is always at least one line:
// the last is the one being typed or waiting for the next received line. CR LF never occurs
// inside a line; a lone CR or LF does and is kept.
class TMemoText {
public:
    TMemoText();

    qsizetype LineCount() const { return qsizetype(FLines.size()); }
    const QByteArray& Line(qsizetype index) const { return FLines[std::size_t(index)]; }
    MemoPosition End() const;
    MemoPosition Clamp(MemoPosition at) const;

    // Puts `pieces` at `at`, a line break between each two; returns where the last one ends.
    MemoPosition Insert(MemoPosition at, std::vector<QByteArray> pieces);
    // Received bytes at the end, their CR LF a line break, and a line break after them; in
    // a line of their own with `ownLine`, else they go on with the last line.
    void AppendReceived(const QByteArray& bytes, bool ownLine);
    // Removes the text from `from` up to `to`, line breaks included.
    void Remove(MemoPosition from, MemoPosition to);
    void Clear();

    // Text between two places, lines joined by `lineBreak`.
    QByteArray Between(MemoPosition from, MemoPosition to, const QByteArray& lineBreak) const;
    // Every line followed by CR LF; the empty line after the last line end holds nothing yet.
    QByteArray Bytes() const;
    // The size of Bytes(), without building it.
    qsizetype ByteSize() const;

    // Removes the first `count` lines and returns them as Bytes() holds them. The last line
    // never goes: there must always be one.
    QByteArray TakeFirstLines(qsizetype count);
    // Removes the first `size` bytes of the first line and returns them.
    QByteArray TakeHead(qsizetype size);

private:
    std::vector<QByteArray> FLines;
    qsizetype FSize = 0; // bytes of all lines, without line ends
};

// Received bytes as the pieces of an insert: CR LF ends a piece.
std::vector<QByteArray> SplitAtCrLf(const QByteArray& bytes);

} // namespace ostrel

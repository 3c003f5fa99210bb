#include "copy_lines.h"

#include "engine/day_copy.h"

#include <algorithm>
#include <utility>

namespace ostrel {

TCopyLines::TCopyLines(bool keep, LinesLeft linesLeft)
    : FKeep(keep), FLinesLeft(std::move(linesLeft)) {}

void TCopyLines::Add(const QByteArray& line) {
    if (!FKeep)
        return;
    MakeRoom();
    FText.append(line).append("\r\n");
    KeepWithinBound();
}

void TCopyLines::Continue(const QByteArray& rest) {
    if (!FKeep)
        return;
    // The line's end goes after its rest.
    if (FText.endsWith("\r\n"))
        FText.chop(2);
    MakeRoom();
    FText.append(rest).append("\r\n");
    KeepWithinBound();
}

void TCopyLines::Clear() {
    QByteArray().swap(FText);
}

void TCopyLines::MakeRoom() {
    // Room for the whole bound at once: growing step by step would copy the text at each
    // step and touch twice the memory. Only the pages written are ever taken from the system.
    if (FText.capacity() == 0)
        FText.reserve(TDayCopy::MemoBytes + RoomBeyondBound);
}

void TCopyLines::KeepWithinBound() {
    if (FText.size() <= TDayCopy::MemoBytes)
        return;
    const qsizetype cut = FText.size() - TDayCopy::LetGoTo(TDayCopy::MemoBytes);
    // Whole lines where there are some; a line longer than the bound gives its head, and the
    // copy still gets every byte in order.
    const qsizetype lineEnd = FText.indexOf("\r\n", std::max<qsizetype>(0, cut - 2));
    const qsizetype end = lineEnd >= 0 && lineEnd + 2 < FText.size() ? lineEnd + 2 : cut;
    if (FLinesLeft)
        FLinesLeft(FText.left(end));
    FText.remove(0, end);
}

} // namespace ostrel

#include "copy_lines.h"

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
        FText.reserve(Bound + RoomBeyondBound);
}

void TCopyLines::KeepWithinBound() {
    if (FText.size() <= Bound)
        return;
    // Every line but the last; the last alone gives its head and keeps its CR LF, for a rest
    // to come before it. The copy gets every byte in order.
    const qsizetype lastEnd = FText.lastIndexOf("\r\n", FText.size() - 3);
    const qsizetype end = lastEnd >= 0 ? lastEnd + 2 : FText.size() - 2;
    // Lent for the call, not copied: a copy of each batch took fresh pages from the system.
    if (FLinesLeft)
        FLinesLeft(QByteArray::fromRawData(FText.constData(), end));
    FText.remove(0, end);
}

} // namespace ostrel

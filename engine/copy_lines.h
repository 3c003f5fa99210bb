#pragma once

#include <QByteArray>

#include <functional>

namespace ostrel {

// The received lines a view without a memo keeps for the day's copy, as the memo would hold
// them: each followed by CR LF. Nobody reads them here, so they leave for the copy on disk
// in batches of Bound, all but the line added last, which may still go on; with the copy off
// nothing is kept at all.
class TCopyLines {
public:
    // The lines are lent for the call only: what keeps them copies them.
    using LinesLeft = std::function<void(const QByteArray& lines)>;

    // Small, as what is held only waits for the disk: a flood then costs little memory, and a
    // run that is killed leaves less of the day out of its copy (the log has it all). Not
    // smaller: each batch is an addition synced to the disk, one for every 4 MiB of a flood.
    static constexpr qsizetype Bound = qsizetype(4) << 20;

    TCopyLines(bool keep, LinesLeft linesLeft);

    void Add(const QByteArray& line);
    // More bytes of the line added last.
    void Continue(const QByteArray& rest);
    const QByteArray& Text() const { return FText; }
    void Clear();

private:
    // What the text may hold beyond the bound before it is cut back: the chunk that crossed it.
    static constexpr qsizetype RoomBeyondBound = qsizetype(1) << 20;

    void MakeRoom();
    void KeepWithinBound();

    bool FKeep;
    LinesLeft FLinesLeft;
    QByteArray FText;
};

} // namespace ostrel

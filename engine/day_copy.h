#pragma once

#include "platform/files.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace ostrel {

// The day's ".txt" copy grows on disk through the day instead of being written from memory
// at its end: lines that leave the top of the memo go to the file's end as they leave, and a
// save adds what the memo holds then, which the memo then lets go of. So the file and the
// memo together hold the whole day, of every run of that day, while memory holds only the
// memo's bounded part. Each addition is all or nothing, so a full disk never leaves half of
// it nor touches what the file held; what the file refuses waits here for the next try.
class TDayCopy {
public:
    // What a memo holds before its oldest lines leave it for the copy: bytes as the copy
    // holds them (each line with its CR LF), or lines, whichever is reached first. It then
    // lets go down to LetGoTo of both, so the lines leave in batches, not one by one.
    static constexpr qsizetype MemoBytes = qsizetype(16) * 1024 * 1024;
    static constexpr qsizetype MemoLines = 200'000;
    static constexpr qsizetype LetGoTo(qsizetype bound) { return bound / 4 * 3; }
    // Text kept while the file refuses it; what would go beyond is dropped from the copy
    // (the log has it) and counted.
    static constexpr qsizetype MaxUnwritten = qsizetype(64) * 1024 * 1024;

    explicit TDayCopy(FileSystem& files) : FFiles(files) {}

    // Puts `bytes` at the end of the copy at `path`, after what an earlier call could not
    // write there. Text kept for another day's copy gets one more try first, and is dropped
    // if that fails too. `bytes` may be lent for the call: what must wait is copied.
    ReplaceResult Append(const QString& path, const QByteArray& bytes);

    // Bytes that will never be in their copy, over the whole run, and the copy they were for
    // at the last drop.
    std::int64_t Dropped() const { return FDropped; }
    const QString& DroppedFrom() const { return FDroppedFrom; }

private:
    void Keep(const QByteArray& bytes);
    // One addition; the first of this run to a file ends a line an earlier run left torn.
    ReplaceResult Add(const QString& path, const QByteArray& bytes);

    FileSystem& FFiles;
    QString FPath; // the copy the kept text belongs to
    QByteArray FUnwritten;
    std::int64_t FDropped = 0;
    QString FDroppedFrom;
    QString FAddedTo; // the file this run last added to
};

} // namespace ostrel

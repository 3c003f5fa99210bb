#include "day_copy.h"

namespace ostrel {

ReplaceResult TDayCopy::Append(const QString& path, const QByteArray& bytes) {
    if (!FUnwritten.isEmpty() && path != FPath) {
        if (!Add(FPath, FUnwritten).Ok()) {
            FDropped += FUnwritten.size();
            FDroppedFrom = FPath;
        }
        QByteArray().swap(FUnwritten);
    }
    FPath = path;
    // What waited goes first, so that a batch the file takes now is never weighed against
    // the room the waiting text holds.
    if (!FUnwritten.isEmpty()) {
        const ReplaceResult waiting = Add(path, FUnwritten);
        if (!waiting.Ok()) {
            Keep(bytes);
            return waiting;
        }
        QByteArray().swap(FUnwritten);
    }
    const ReplaceResult result = Add(path, bytes);
    if (!result.Ok())
        Keep(bytes);
    return result;
}

ReplaceResult TDayCopy::Add(const QString& path, const QByteArray& bytes) {
    const ReplaceResult result =
        FFiles.AppendWholeFile(path, bytes, path == FAddedTo ? TornLine::Keep : TornLine::End);
    if (result.Ok() && !bytes.isEmpty())
        FAddedTo = path;
    return result;
}

void TDayCopy::Keep(const QByteArray& bytes) {
    // Whole batches: what is kept stays in order, and a gap in it comes at one place.
    if (FUnwritten.size() + bytes.size() > MaxUnwritten) {
        FDropped += bytes.size();
        FDroppedFrom = FPath;
        return;
    }
    // A deep copy: the batch may be lent.
    FUnwritten.append(bytes.constData(), bytes.size());
}

} // namespace ostrel

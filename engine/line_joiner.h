#pragma once

#include "serial/serial_port.h"

#include <QByteArray>
#include <QByteArrayView>

namespace ostrel {

// How received chunks become the memo's lines and the log's: a record may come in several
// chunks cut at their size, and the line ends it ends with are trimmed and stand as one
// CR LF. Only text in and text out; what shows or writes it is the caller's.
class LineJoiner {
public:
    // A quiet after no open line ends nothing: the chunk is empty and a report, a pause or a
    // day's end came between.
    bool EndsNothing(qsizetype size, TChunkEnd end) const {
        return size == 0 && end == TChunkEnd::Quiet && !FLineOpen;
    }

    // Joins the chunk to the open line, if any; false when nothing is left of it (the LF of a
    // line end the day's end wrote already). `stamp` goes before each line that starts in it;
    // none when empty. A report ends an open line first: the caller ends it (EndLine), since
    // our line end goes into the log ahead of the report.
    bool Join(QByteArrayView chunk, TChunkEnd end, const QByteArray& stamp);
    // The joined chunk's text for the memo, without the line ends it ended with.
    const QByteArray& MemoText() const { return FText; }
    // Whether the memo text goes on the memo's last line rather than on a new one.
    bool ContinuesLine() const { return FContinues; }
    // The joined chunk's text for the log: the memo text, and CR LF when its line ended;
    // empty when there is nothing to write. It is made in the memo text's room, so the memo
    // text is used first.
    const QByteArray& LogText();

    // The last chunk was cut at its size: its line goes on with the next one.
    bool LineOpen() const { return FLineOpen; }
    // Ends the open line: our CR LF stands for the line ends it ended with so far. True when
    // a line was open. At a day's end, a line held at a CR leaves the next chunk's first LF
    // to that line end, which the old day's file has whole.
    bool EndLine(bool dayEnds = false);

private:
    // Without the CR and LF it ends with.
    static qsizetype TrimmedSize(const QByteArray& text);

    // Its room stays from chunk to chunk: the memo and the log copy what they keep.
    QByteArray FText;
    bool FContinues = false;
    bool FLineEndAdded = false;
    bool FLineOpen = false;
    // The line ends the open line ended with so far, not yet written: trimmed as any line's
    // if the line ends next, and ahead of its rest if it goes on.
    QByteArray FHeldLineEnd;
    // A day's end ended the open line at a CR with our CR LF: an LF that starts the next
    // chunk is that line end's own and is not written again.
    bool FLineFeedDue = false;
};

} // namespace ostrel

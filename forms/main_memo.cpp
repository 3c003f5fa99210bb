#include "main_memo.h"

#include "platform/code_page.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace ostrel {

namespace {

// Line ends inside a received text: CR LF breaks the memo line, as it did in the original
// memo. A lone LF or CR stays a character of its line, so that it encodes back to itself.
constexpr QChar LoneLineFeed = QChar::LineSeparator; // drawn as a break within the line
constexpr QChar LoneCarriageReturn = QChar(0x240D);  // SYMBOL FOR CARRIAGE RETURN

QString LineText(const QByteArray& bytes) {
    const QString decoded = DecodeCp1251(bytes);
    QString text;
    text.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded.at(i);
        if (c == u'\r' && i + 1 < decoded.size() && decoded.at(i + 1) == u'\n') {
            text += u'\n';
            ++i;
        } else if (c == u'\r') {
            text += LoneCarriageReturn;
        } else if (c == u'\n') {
            text += LoneLineFeed;
        } else {
            text += c;
        }
    }
    return text;
}

QByteArray LineBytes(QString text) {
    text.replace(LoneLineFeed, u'\n');
    text.replace(LoneCarriageReturn, u'\r');
    return EncodeCp1251(text);
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // The undo history would keep a second copy of every received line, all day long.
    setUndoRedoEnabled(false);
}

void TMemo::AddLine(const QByteArray& bytes) {
    QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    QTextCursor end(document());
    // Moved inside the edit block, the cursor does not lay out the line it lands on: a memo
    // out of sight (the window in the tray) keeps no layout for any line, ~300 bytes each.
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    // Text the user typed after the last line end is a line of its own.
    if (end.positionInBlock() > 0)
        end.insertBlock();
    end.insertText(LineText(bytes));
    end.insertBlock();
    end.endEditBlock();
    // Follow the new lines unless the user has scrolled back to read.
    if (atBottom)
        bar->setValue(bar->maximum());
}

QByteArray TMemo::Bytes() const {
    QByteArray bytes;
    bytes.reserve(document()->characterCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // The empty line after the last line end holds nothing yet.
        if (!block.next().isValid() && block.length() <= 1)
            break;
        bytes += LineBytes(block.text());
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace ostrel

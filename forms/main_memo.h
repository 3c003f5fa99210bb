#pragma once

#include <QByteArray>
#include <QPlainTextEdit>

namespace ostrel {

// The console-like memo of the main window. Received lines are added at the end, each ended
// by a line break as the original memo ended them, so an empty line is a line too; the whole
// text, with whatever the user typed, encodes back to the bytes that came.
class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget* parent = nullptr);

    // Windows-1251 bytes; the cost does not grow with the lines already held.
    void AddLine(const QByteArray& bytes);
    // Every line followed by CR LF, in Windows-1251.
    QByteArray Bytes() const;
};

} // namespace ostrel

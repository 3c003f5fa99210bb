#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace ostrel {

// How the pause/resume button and its menu twin look and which command they give.
struct TPauseResumeLook {
    QString Caption;
    int ImageIndex;
    int Tag;
    bool Down;
    QString Hint;
};

const TPauseResumeLook& PauseLook();  // offered while recording or stopped
const TPauseResumeLook& ResumeLook(); // offered while paused

// What the engine shows and reads in the main window. The engine decides what is shown;
// the window only puts it on the screen.
class EngineView {
public:
    virtual ~EngineView() = default;

    virtual void ShowStateText(const QString& text) = 0;   // status panel 0
    virtual void ShowLogFileName(const QString& name) = 0; // status panel 3, no folder
    virtual void ShowPauseResume(const TPauseResumeLook& look) = 0;
    virtual void SetTrayHint(const QString& hint) = 0;
    virtual void SetTrayIconIndex(int index) = 0;

    // Received bytes as they came; the window decodes them for display.
    virtual void AddMemoLine(const QByteArray& line) = 0;
    // More bytes of the line added last, which had not ended yet: they go on that line.
    virtual void ContinueMemoLine(const QByteArray& rest) = 0;
    // The memo's text encoded back to bytes, each line followed by CR LF.
    virtual QByteArray MemoText() const = 0;
    virtual void ClearMemo() = 0;
    // The duplicate-copy option of the settings dialog.
    virtual bool DoubleLogEnabled() const = 0;

    // Non-empty while received lines cannot be written to the log; empty once they are
    // written again.
    virtual void ShowLogWriteFailure(const QString& message) = 0;
    // Received bytes dropped since the log last took writes, because the text kept for it
    // had reached its bound; 0 once the log takes writes again and the loss is marked in it.
    virtual void ShowDroppedBytes(std::int64_t count) = 0;
    // An error that ends nothing (a copy that could not be written, text a stop could not
    // write): shown to the user without holding up the engine, which goes on.
    virtual void ReportError(const QString& text) = 0;
};

} // namespace ostrel

#pragma once

#include "engine/record_state.h"
#include "engine/state_texts.h"

#include <QString>

namespace ostrel {

// The words and pictures of the recording's states in the main window and the tray.

// How the pause/resume button and its menu twin look and which command they give.
struct TPauseResumeLook {
    QString Caption;
    int ImageIndex; // into the window's bar and menu pictures
    TRecordCommand Command;
    bool Down;
    QString Hint;
};

// In the language of the translation installed when they are asked for.
TPauseResumeLook PauseLook();  // offered while recording or stopped
TPauseResumeLook ResumeLook(); // offered while paused
TPauseResumeLook PauseResumeLookOf(TRecordState state);

// The index of the state's picture among the tray's state icons.
int TrayIconOfState(TRecordState state);
// The index of the tray's mark for a problem, shown instead of the state's picture; -1 when
// there is none. A log that takes no writes loses data, so its mark wins over the port's.
int TrayMarkOf(bool portLost, bool logWriteFails);

} // namespace ostrel

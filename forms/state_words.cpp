/*
 * Chooses the look and command of the pause/resume button from the recording state, and the tray's
 * picture and problem mark from that state and two error flags.
 */
#include "state_words.h"

#include <QCoreApplication>

#include <array>
#include <cstddef>

namespace ostrel {

namespace {

struct StateWords {
    // Gives tr() to a struct that is no QObject, with StateWords as the translation context.
    Q_DECLARE_TR_FUNCTIONS(StateWords)
};

} // namespace

TPauseResumeLook PauseLook() {
    return {StateWords::tr("Пауза"), 0, TRecordCommand::rcPause, false,
            StateWords::tr("Приостановить запись log-файла")};
}

TPauseResumeLook ResumeLook() {
    return {StateWords::tr("Продолжить"), 1, TRecordCommand::rcResume, true,
            StateWords::tr("Возобновить запись log-файла")};
}

TPauseResumeLook PauseResumeLookOf(TRecordState state) {
    return state == TRecordState::rsPaused ? ResumeLook() : PauseLook();
}

int TrayIconOfState(TRecordState state) {
    // The state icons are ordered paused, resumed, started, stopped.
    static constexpr std::array<int, 4> indices = {3, 0, 1, 2};
    // State value 0 gives picture 3; at() throws for a value above 3.
    return indices.at(std::size_t(state));
}

int TrayMarkOf(bool portLost, bool logWriteFails) {
    if (logWriteFails)
        return 5;
    return portLost ? 4 : -1;
}

} // namespace ostrel

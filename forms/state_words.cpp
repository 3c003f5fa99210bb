#include "state_words.h"

#include <array>
#include <cstddef>

namespace ostrel {

const TPauseResumeLook& PauseLook() {
    static const TPauseResumeLook look{QStringLiteral("Пауза"), 0, TRecordCommand::rcPause, false,
                                       QStringLiteral("Приостановить запись log-файла")};
    return look;
}

const TPauseResumeLook& ResumeLook() {
    static const TPauseResumeLook look{QStringLiteral("Продолжить"), 1, TRecordCommand::rcResume,
                                       true, QStringLiteral("Возобновить запись log-файла")};
    return look;
}

const TPauseResumeLook& PauseResumeLookOf(TRecordState state) {
    return state == TRecordState::rsPaused ? ResumeLook() : PauseLook();
}

int TrayIconOfState(TRecordState state) {
    // The state icons are ordered paused, resumed, started, stopped.
    static constexpr std::array<int, 4> indices = {3, 0, 1, 2};
    return indices.at(std::size_t(state));
}

int TrayMarkOf(bool portLost, bool logWriteFails) {
    if (logWriteFails)
        return 5;
    return portLost ? 4 : -1;
}

} // namespace ostrel

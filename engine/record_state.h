#pragma once

#include <cstdint>

namespace ostrel {

// The recording's state. The ordinals are those the program has always used for the states
// and for the commands that ask for them.
enum class TRecordState : std::uint8_t { rsStopped, rsPaused, rsResumed, rsStarted };

// What the user asks of the recording. Each command names the state it asks for, by the
// same ordinal; a value outside the four is refused like any command the state does not take.
enum class TRecordCommand : std::uint8_t { rcStop, rcPause, rcResume, rcStart };

// Who asked for a start. One that nobody clicked (the start at launch, a headless run) waits
// for a device that is missing or busy; one the user clicked says at once why it fails.
enum class TStartOrigin : std::uint8_t { User, Unattended };

constexpr TRecordState TargetState(TRecordCommand command) {
    return TRecordState(std::uint8_t(command));
}

} // namespace ostrel

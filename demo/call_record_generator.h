#pragma once

#include <QByteArray>
#include <QDateTime>

#include <random>

namespace ostrel {

// Call records as a small office exchange prints them, one line a call: date, time,
// extension, trunk, direction, the number, the duration. The same seed gives the same calls.
class CallRecordGenerator {
public:
    explicit CallRecordGenerator(std::uint32_t seed = 20261222,
                                 QDateTime start = QDateTime::currentDateTime());

    // One line, ended by CR LF.
    QByteArray NextCall();
    // The quiet time after a call, in milliseconds, around `averageMs`.
    int NextPauseMs(int averageMs);

private:
    std::mt19937 FRandom;
    QDateTime FClock;
};

} // namespace ostrel

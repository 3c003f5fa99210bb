#pragma once

#include "engine/record_state.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace ostrel {

class Clock;
class NotifyArea;
class TCEngine;
struct FormServices;

// The desktop notifications of a lost port: one when it is lost, one when it is back. A loss
// is news only once it has lasted Delay, and its end only once the port has stayed back for
// Delay: a cable that flaps for a moment says nothing, one that keeps flapping says "lost"
// once and "back" once it holds. A stop ends the loss without a word (it was asked for).
// Time is the program's clock, looked at every CheckInterval, so tests set it and tick.
class TPortLossNotice final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds Delay{5};
    static constexpr std::chrono::milliseconds CheckInterval{1000};
    using DeviceSource = std::function<QString()>;

    // `device` names the port's device when a loss begins.
    TPortLossNotice(NotifyArea& tray, const Clock& clock, DeviceSource device,
                    QObject* parent = nullptr);

    // Each state the engine shows, with whether the port is lost and being opened again (a
    // start that waits for its device is no loss: that device was never there).
    void ShowRecordState(TRecordState state, bool portLost);
    // The timer's work: says what has lasted Delay.
    void CheckTimerTick();
    bool Checking() const { return FCheck.isActive(); }

private:
    // True once `since` is Delay behind now; a clock set back starts the wait again.
    bool Lasted(std::int64_t& since, std::int64_t now) const;
    void Say(const QString& text, bool warning);
    void EndLoss();
    // The timer runs while a loss or its end waits for Delay.
    void UpdateCheck();

    NotifyArea& FTray;
    const Clock& FClock;
    DeviceSource FDevice;
    QTimer FCheck;
    // From the first loss until the port has stayed back for Delay.
    std::optional<std::int64_t> FLossSinceMs;
    std::optional<std::int64_t> FBackSinceMs; // while the port is back within a loss
    bool FLostSaid = false;
    QString FLostDevice;
};

// The device the engine's port opens ("/dev/ttyUSB0"), else the port's name ("COM1").
QString RecordedDevice(const TCEngine& engine, const FormServices& services);

} // namespace ostrel

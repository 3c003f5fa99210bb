#include "port_loss_notice.h"

#include "about/app_info.h"
#include "desktop/notify_area.h"
#include "engine/engine.h"
#include "forms/form_services.h"
#include "platform/clock.h"
#include "platform/standard_error.h"
#include "settings/setting_keys.h"

#include <utility>

namespace ostrel {

TPortLossNotice::TPortLossNotice(NotifyArea& tray, const Clock& clock, DeviceSource device,
                                 QObject* parent)
    : QObject(parent), FTray(tray), FClock(clock), FDevice(std::move(device)) {
    FCheck.setInterval(CheckInterval);
    connect(&FCheck, &QTimer::timeout, this, &TPortLossNotice::CheckTimerTick);
}

void TPortLossNotice::ShowRecordState(TRecordState state, bool portLost) {
    if (state == TRecordState::rsStopped) {
        EndLoss();
        return;
    }
    const std::int64_t now = FClock.NowMs();
    if (portLost) {
        if (!FLossSinceMs) {
            FLossSinceMs = now;
            FLostSaid = false;
            FLostDevice = FDevice ? FDevice() : QString();
        }
        FBackSinceMs.reset();
    } else if (FLossSinceMs && !FBackSinceMs) {
        FBackSinceMs = now;
    }
    UpdateCheck();
}

void TPortLossNotice::CheckTimerTick() {
    const std::int64_t now = FClock.NowMs();
    if (FLossSinceMs && !FBackSinceMs && !FLostSaid && Lasted(*FLossSinceMs, now)) {
        FLostSaid = true;
        Say(tr("Нет связи с портом %1").arg(FLostDevice), true);
    } else if (FBackSinceMs && Lasted(*FBackSinceMs, now)) {
        if (FLostSaid)
            Say(tr("Связь с портом %1 восстановлена").arg(FLostDevice), false);
        EndLoss();
    }
    UpdateCheck();
}

void TPortLossNotice::UpdateCheck() {
    // Lost and said: nothing to wait for until the port is back.
    const bool waiting = FLossSinceMs && (FBackSinceMs || !FLostSaid);
    if (!waiting)
        FCheck.stop();
    else if (!FCheck.isActive())
        FCheck.start();
}

bool TPortLossNotice::Lasted(std::int64_t& since, std::int64_t now) const {
    if (now < since)
        since = now;
    return now - since >= std::chrono::milliseconds(Delay).count();
}

void TPortLossNotice::Say(const QString& text, bool warning) {
    FTray.ShowMessage(QString::fromUtf8(AppTitle), text, warning);
    ReportOnStandardError(text, warning ? ReportPriority::Warning : ReportPriority::Info);
}

void TPortLossNotice::EndLoss() {
    FCheck.stop();
    FLossSinceMs.reset();
    FBackSinceMs.reset();
    FLostSaid = false;
}

QString RecordedDevice(const TCEngine& engine, const FormServices& services) {
    const SerialPort* comm = engine.Comm();
    if (!comm)
        return {};
    const int index = int(comm->CommPort());
    const QString device = PortDeviceInUse(services, index);
    return device.isEmpty() ? PortName(index) : device;
}

} // namespace ostrel

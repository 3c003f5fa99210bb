#pragma once

#include "engine/engine_view.h"

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace ostrel {

class Clock;
class ServiceNotifier;

// What the service manager's status line says of a headless recording.
struct ServiceStatus {
    TRecordState State = TRecordState::rsStopped;
    QString Where; // "device → day's file"
    std::int64_t LinesToday = 0;
    std::optional<QDateTime> PortLostSince;
    QString DeviceAwaited; // the words of the start's wait for its device

    std::optional<QDateTime> LineSilentSince; // the silent-line alarm is raised
    QString LogWriteFailure;
};

// One line, as `systemctl status` shows it.
QString ServiceStatusText(const ServiceStatus& status);

// The engine's view for a headless run under a service manager: passes everything on to the
// view that reports it, and keeps the manager's status line and watchdog up to date. The
// watchdog is pinged from the main loop, so that a loop that hangs stops the pings.
class ServiceStatusView final : public EngineView {
public:
    ServiceStatusView(EngineView& inner, const ServiceNotifier& notifier, const Clock& clock);

    void SetWhere(std::function<QString()> where) { FWhere = std::move(where); }
    // Recording has started with its port open, or waits for its device: the manager may
    // count the service as up.
    void Ready();
    // The stop has begun.
    void Stopping();

    void ShowRecordState(TRecordState state, bool portLost) override;
    void ShowDeviceAwaited(PortAbsence absence, const QString& device) override;
    void ShowLogFileName(const QString& name) override;
    void AddMemoLine(const QByteArray& line) override;
    void ContinueMemoLine(const QByteArray& rest) override;
    QByteArray MemoText() const override;
    void ClearMemo() override;
    void ShowLogWriteFailure(const QString& message) override;
    void ShowDroppedBytes(std::int64_t count) override;
    void ReportError(const QString& text) override;
    void ShowLogNotice(const QString& text) override;
    void ShowLineSilentSince(const std::optional<QDateTime>& since) override;
    void ShowDataBack(const QDateTime& since, const QDateTime& until) override;
    void ShowAlarmCommandFailure(const QString& message) override;
    void ShowDayFigures(const TDayFigures& figures) override;

private:
    // The status now, or within a second when only the count of lines changed.
    void Update();
    void UpdateSoon();
    void Tell(const QString& problem);

    EngineView& FInner;
    const ServiceNotifier& FNotifier;
    const Clock& FClock;
    std::function<QString()> FWhere;
    ServiceStatus FStatus;
    QString FLogFileName;
    bool FReady = false;
    bool FNotifyFailed = false;
    QTimer FWatchdog;
    QTimer FLineCount;
};

} // namespace ostrel

#pragma once

#include "desktop/notify_area.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace ostrel::test {

// Keeps every call in order; tests raise the activations a tray host would. Main thread only.
class RecordingNotifyArea final : public NotifyArea {
public:
    enum class Op { Icon, ToolTip, Show, Hide, Message };

    struct Call {
        Op What = Op::Icon;
        qint64 IconKey = 0;   // for Icon: the icon's cacheKey, which copies of one icon share
        QString Tip;          // for ToolTip; for Message the title, a new line and the text
        bool Warning = false; // for Message
    };

    void SetIcon(const QIcon& icon) override {
        FCalls.push_back({Op::Icon, icon.cacheKey(), {}, false});
    }
    void SetToolTip(const QString& tip) override { FCalls.push_back({Op::ToolTip, 0, tip, false}); }
    void Show() override {
        FCalls.push_back({Op::Show, 0, {}, false});
        FShown = !HostMissing;
    }
    bool IsShown() const override { return FShown; }
    void ShowMessage(const QString& title, const QString& message, bool warning) override {
        FCalls.push_back({Op::Message, 0, title + u'\n' + message, warning});
    }
    void Hide() override {
        FCalls.push_back({Op::Hide, 0, {}, false});
        FShown = false;
    }

    // No tray host runs: a shown icon waits, out of sight.
    bool HostMissing = false;

    const std::vector<Call>& Calls() const { return FCalls; }
    void Clear() { FCalls.clear(); }
    bool Shown() const { return FShown; }

    // The icons handed over, in order.
    QList<qint64> IconKeys() const {
        QList<qint64> keys;
        for (const Call& call : FCalls) {
            if (call.What == Op::Icon)
                keys.push_back(call.IconKey);
        }
        return keys;
    }
    // 0 when none was handed over.
    qint64 LastIconKey() const {
        const QList<qint64> keys = IconKeys();
        return keys.isEmpty() ? 0 : keys.last();
    }
    // The messages in order, a warning's behind "! ".
    QStringList Messages() const {
        QStringList messages;
        for (const Call& call : FCalls) {
            if (call.What == Op::Message)
                messages << (call.Warning ? QStringLiteral("! ") : QString()) + call.Tip;
        }
        return messages;
    }

    // Emits `reason` as the tray does for a shown icon; false when it is hidden.
    bool Inject(QSystemTrayIcon::ActivationReason reason) {
        if (!FShown)
            return false;
        emit activated(reason);
        return true;
    }

private:
    std::vector<Call> FCalls;
    bool FShown = false;
};

} // namespace ostrel::test

#pragma once

#include "platform/message_window.h"
#include "platform/notify_area.h"

#include <QIcon>
#include <QString>

#include <map>
#include <vector>

namespace ostrel::test {

// Keeps every call in order and answers as the shell does; tests inject the mouse
// notifications the real notify area would post. Main thread only.
class RecordingNotifyArea final : public NotifyArea {
public:
    struct Call {
        std::uint32_t Message = 0;
        quintptr Id = 0;
        MessageWindow* Window = nullptr;
        std::uint32_t Flags = 0;
        std::uint32_t CallbackMessage = 0;
        qint64 IconKey = 0; // the icon's cacheKey: copies of one icon share it
        QString Tip;
    };

    bool ShellNotifyIcon(std::uint32_t message, const NotifyIconData& data) override {
        FCalls.push_back({message, data.Id, data.Window, data.Flags, data.CallbackMessage,
                          data.Icon.cacheKey(), data.Tip});
        const auto found = FShown.find(data.Id);
        switch (message) {
        case NIM_ADD:
            if (found != FShown.end())
                return false;
            FShown[data.Id] = Target(data);
            return true;
        case NIM_MODIFY:
            if (found == FShown.end())
                return false;
            if (data.Flags & NIF_MESSAGE)
                found->second = Target(data);
            return true;
        case NIM_DELETE:
            if (found == FShown.end())
                return false;
            FShown.erase(found);
            return true;
        default:
            return false;
        }
    }

    const std::vector<Call>& Calls() const { return FCalls; }
    void Clear() { FCalls.clear(); }
    bool Shown(quintptr id) const { return FShown.contains(id); }

    // Posts the notification for `mouseMessage` to the window of the one icon shown, as the
    // notify area does; false when not exactly one icon is shown or it takes no messages.
    bool Inject(std::uint32_t mouseMessage) const {
        if (FShown.size() != 1)
            return false;
        const auto& [id, target] = *FShown.begin();
        if (!target.Notifies || !target.Window)
            return false;
        target.Window->Post(target.CallbackMessage, id, std::intptr_t(mouseMessage));
        return true;
    }

private:
    struct Target {
        Target() = default;
        explicit Target(const NotifyIconData& data)
            : Window(data.Window), Notifies((data.Flags & NIF_MESSAGE) != 0),
              CallbackMessage(data.CallbackMessage) {}
        MessageWindow* Window = nullptr;
        bool Notifies = false;
        std::uint32_t CallbackMessage = 0;
    };

    std::vector<Call> FCalls;
    std::map<quintptr, Target> FShown;
};

} // namespace ostrel::test

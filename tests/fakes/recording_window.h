#pragma once

#include "platform/local_memory.h"
#include "platform/message_window.h"
#include "serial/comm_messages.h"

#include <QByteArray>

#include <mutex>
#include <vector>

namespace ostrel::test {

// Keeps what the threads post, in order; takes every data block and checks its zero byte.
class RecordingWindow final : public MessageWindow {
public:
    struct Posted {
        std::uint32_t Msg;
        QByteArray Data; // the block's bytes, for WM_COMM_DATA
        bool Terminated; // a zero byte follows them
    };

    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        Posted posted{msg, {}, false};
        if (msg == WM_COMM_DATA) {
            const LocalBlock block = TakeFromMessage(lParam);
            posted.Data = QByteArray(block.get(), qsizetype(wParam));
            posted.Terminated = block[wParam] == '\0';
        }
        const std::lock_guard guard(FLock);
        FPosted.push_back(std::move(posted));
    }

    std::vector<Posted> Taken() const {
        const std::lock_guard guard(FLock);
        return FPosted;
    }

private:
    mutable std::mutex FLock;
    std::vector<Posted> FPosted;
};

} // namespace ostrel::test

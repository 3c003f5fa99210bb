/*
 * Checks that messages posted from any thread are handled on the thread that owns the window, in
 * the order each sender posted them, and that messages still waiting when the window is destroyed
 * go to a second handler. Handling needs the owner's event loop, which WaitUntil keeps running.
 */
#include "platform/message_window.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace ostrel::test {
namespace {

TEST(MessageWindow, DeliversOnTheOwningThreadInPostingOrder) {
    constexpr int Threads = 4;
    constexpr int PerThread = 500;
    std::map<std::uint32_t, std::vector<std::intptr_t>> received;
    bool offThread = false;
    QThread* const mainThread = QThread::currentThread();
    // The handler changes received without a lock, which works only because it runs on the main
    // thread alone.
    QtMessageWindow window([&](const WindowMessage& message) {
        offThread |= QThread::currentThread() != mainThread;
        received[message.Msg].push_back(message.LParam);
    });

    std::vector<std::thread> posters;
    for (std::uint32_t sender = 0; sender < Threads; ++sender) {
        // Each thread uses its own message number, so the order can be checked per sender; nothing
        // is expected about the order between senders. The sender is captured by value because the
        // loop variable changes.
        posters.emplace_back([&window, sender] {
            for (std::intptr_t i = 0; i < PerThread; ++i)
                window.Post(1025 + sender, 0, i);
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_TRUE(received.empty()) << "nothing runs on the posting thread";

    // Each delivery wakes the next, so the loop runs until all have come.
    EXPECT_TRUE(WaitUntil([&] {
        std::size_t total = 0;
        for (const auto& entry : received)
            total += entry.second.size();
        return total == std::size_t(Threads * PerThread);
    }));
    EXPECT_FALSE(offThread);
    ASSERT_EQ(received.size(), std::size_t(Threads));
    for (const auto& [msg, values] : received) {
        ASSERT_EQ(values.size(), std::size_t(PerThread)) << msg;
        for (std::intptr_t i = 0; i < PerThread; ++i)
            EXPECT_EQ(values[std::size_t(i)], i) << msg;
    }
}

TEST(MessageWindow, HandsUndeliveredMessagesToTheDiscardHandler) {
    // Both lists outlive the window, since its destruction still calls the discard handler.
    std::vector<std::intptr_t> delivered;
    std::vector<std::intptr_t> discarded;
    {
        QtMessageWindow window([&](const WindowMessage& m) { delivered.push_back(m.LParam); },
                               [&](const WindowMessage& m) { discarded.push_back(m.LParam); });
        window.Post(1025, 0, 1);
        EXPECT_TRUE(WaitUntil([&] { return !delivered.empty(); }));
        // The event loop does not run again before the block ends, so 2 and 3 are still waiting
        // and are discarded in posting order.
        window.Post(1025, 0, 2);
        window.Post(1026, 0, 3);
    }
    EXPECT_EQ(delivered, (std::vector<std::intptr_t>{1}));
    EXPECT_EQ(discarded, (std::vector<std::intptr_t>{2, 3}));
}

} // namespace
} // namespace ostrel::test

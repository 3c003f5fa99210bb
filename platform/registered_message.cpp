/*
 * Hands out message numbers from one process-wide table, so a name keeps its number until the
 * process ends.
 */
#include "registered_message.h"

#include <QHash>

#include <mutex>

namespace ostrel {

namespace {

constexpr std::uint32_t FirstRegistered = 0xC000;
constexpr std::uint32_t LastRegistered = 0xFFFF;

struct MessageTable {
    std::mutex Lock;
    QHash<QString, std::uint32_t> Numbers; // by case-folded name
    std::uint32_t Next = FirstRegistered;
};

MessageTable& Table() {
    static MessageTable table;
    return table;
}

} // namespace

std::uint32_t RegisterWindowMessage(const QString& name) {
    if (name.isEmpty())
        return 0;
    const QString key = name.toCaseFolded();
    MessageTable& table = Table();
    const std::lock_guard guard(table.Lock);
    if (const auto found = table.Numbers.constFind(key); found != table.Numbers.cend())
        return *found;
    // Next stops at 0x10000, one past the range: a new name then gets 0 and is not stored, while
    // names already in the table still get their numbers.
    if (table.Next > LastRegistered)
        return 0;
    const std::uint32_t number = table.Next++;
    table.Numbers.insert(key, number);
    return number;
}

} // namespace ostrel

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ostrel {

// A zero-filled block whose ownership passes from one thread to another inside a posted
// message: the sender releases it into the message, the receiver takes it back.
using LocalBlock = std::unique_ptr<char[]>;

// Null when there is no memory for it.
LocalBlock LocalAlloc(std::size_t size);

inline std::intptr_t ReleaseIntoMessage(LocalBlock block) {
    return reinterpret_cast<std::intptr_t>(block.release());
}

inline LocalBlock TakeFromMessage(std::intptr_t lParam) {
    return LocalBlock(reinterpret_cast<char*>(lParam));
}

} // namespace ostrel

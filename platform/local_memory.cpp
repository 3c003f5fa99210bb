#include "local_memory.h"

#include <new>

namespace ostrel {

LocalBlock LocalAlloc(std::size_t size) {
    // make_unique value-initialises: every byte is zero, so text placed in it is terminated.
    try {
        return std::make_unique<char[]>(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace ostrel

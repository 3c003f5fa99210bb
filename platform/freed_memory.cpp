/*
 * Has glibc return unused heap memory, keeping no padding on top.
 */
#include "freed_memory.h"

#include <malloc.h>

namespace ostrel {

void ReleaseFreedMemory() {
    malloc_trim(0);
}

} // namespace ostrel

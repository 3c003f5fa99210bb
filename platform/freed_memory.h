#pragma once

namespace ostrel {

// Hands the memory the program has freed back to the system. The allocator keeps freed
// blocks for reuse; after a day of memo lines is cleared that would be tens of megabytes
// held by a program that sits in the tray all night.
void ReleaseFreedMemory();

} // namespace ostrel

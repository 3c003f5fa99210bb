#pragma once

#include <memory>

namespace ostrel {

// A manual-reset event: once set it stays set, and every wait on it, in any thread and in
// any number of threads, returns at once.
class ManualResetEvent {
public:
    // Null when the system has no room for one; errno then tells why.
    static std::unique_ptr<ManualResetEvent> Create();
    ~ManualResetEvent();
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    bool IsSet() const;
    // Readable once set; for the platform's own waits.
    int Descriptor() const { return FDescriptor; }

private:
    struct Key {};

public:
    ManualResetEvent(Key, int descriptor) : FDescriptor(descriptor) {}

private:
    int FDescriptor;
};

} // namespace ostrel

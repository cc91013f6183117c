// A library with thread-local storage of its own, loaded at run time by
// ThreadLocalBlockTest.cpp the way the GL driver is: each thread gets its
// block of it from the dynamic linker when the thread first touches it.

#include <cstddef>

namespace {

// The module's only thread-local variable, so its address is where the block starts.
struct Slots {
    long count;
    long spare[2];
};
thread_local Slots t_slots;

}  // namespace

// Touches this thread's block and says where it starts.
extern "C" void* velmorraTouchThreadLocal() {
    ++t_slots.count;
    return &t_slots;
}

// The size of each thread's block, which the dynamic linker asks malloc for.
extern "C" std::size_t velmorraThreadLocalSize() { return sizeof(t_slots); }

// Run by the ctest case sanitizer_leak_check_scans_thread_local_blocks
// (instrumented build only), never by the suite itself: it leaves a thread
// running for the leak check at exit to look at.
//
// The check at exit scans the thread-local storage of every running thread,
// that of libraries loaded at run time included (the GL driver's). A block
// starting 16 bytes into a page once made the check die instead (see
// RuntimeOptions.cpp). This gives a thread such a block of a loaded library,
// keeps that thread running and ends: the ctest case fails if the check dies.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Touch = void* (*)();
using BlockSize = std::size_t (*)();

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kMisreadOffset = 16;  // where a block was taken for one with a header in front

// In a new thread, before it first touches the library's thread-local storage:
// the dynamic linker then takes the thread's block from malloc, and blocks of
// one size come from the thread's own run of them, each the same distance past
// the one before. So blocks of that size are taken (and kept until after the
// touch) until the next one would start where it should; the touch gets that one.
// Returns where the thread's block starts.
std::uintptr_t touchWithTheBlockPlaced(Touch touch, std::size_t size) {
    constexpr int kMaxTaken = 8192;
    void* taken[kMaxTaken];  // on the stack: no heap block of its own
    int count = 0;
    std::uintptr_t previous = 0;
    while (count < kMaxTaken) {
        void* block = std::malloc(size);
        taken[count++] = block;
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        if (previous && at > previous && (at + (at - previous)) % kPage == kMisreadOffset) break;
        previous = at;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(touch());
    for (int i = 0; i < count; ++i) std::free(taken[i]);
    return start;
}

}  // namespace

TEST(SanitizerLeakCheck, DISABLED_ScansAThreadLocalBlockStartingSixteenBytesIntoAPage) {
    void* module = dlopen(VELMORRA_THREAD_LOCAL_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto touch = reinterpret_cast<Touch>(dlsym(module, "velmorraTouchThreadLocal"));
    const auto blockSize = reinterpret_cast<BlockSize>(dlsym(module, "velmorraThreadLocalSize"));
    ASSERT_NE(touch, nullptr);
    ASSERT_NE(blockSize, nullptr);

    // The run of blocks can jump (a new batch from the allocator): then another thread tries.
    constexpr int kMaxThreads = 64;
    bool kept = false;
    int started = 0;
    while (!kept && started < kMaxThreads) {
        ++started;
        std::promise<std::uintptr_t> where;
        std::future<std::uintptr_t> block = where.get_future();
        std::thread thread([where = std::move(where), touch, size = blockSize()]() mutable {
            const std::uintptr_t start = touchWithTheBlockPlaced(touch, size);
            where.set_value(start);
            if (start % kPage == kMisreadOffset) {
                for (;;) pause();
            }
        });
        kept = block.get() % kPage == kMisreadOffset;
        if (kept) thread.detach();
        else thread.join();
    }
    ASSERT_TRUE(kept) << "no thread's block started " << kMisreadOffset << " bytes into a page in " << started
                      << " threads";
}

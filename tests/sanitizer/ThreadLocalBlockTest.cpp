// Run by the ctest case sanitizer_leak_check_scans_thread_local_blocks
// (instrumented build only), never by the suite itself: it leaves a thread
// running for the leak check at exit to look at.
//
// The check at exit scans the thread-local storage of every running thread,
// that of libraries loaded at run time included (the GL driver's). A block
// starting 16 bytes into a page once made the check die instead (see
// RuntimeOptions.cpp). This starts threads until one gets such a block of a
// loaded library, keeps that one running and ends: the ctest case fails if the
// check dies.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Touch = void* (*)();

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kMisreadOffset = 16;  // where a block was taken for one with a header in front

}  // namespace

TEST(SanitizerLeakCheck, DISABLED_ScansAThreadLocalBlockStartingSixteenBytesIntoAPage) {
    void* module = dlopen(VELMORRA_THREAD_LOCAL_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto touch = reinterpret_cast<Touch>(dlsym(module, "velmorraTouchThreadLocal"));
    ASSERT_NE(touch, nullptr);

    // Each new thread's block is a fresh small heap block, so about one in 256
    // lands there; the bound only stops a run that never finds one.
    constexpr int kMaxThreads = 20000;
    bool kept = false;
    int started = 0;
    while (!kept && started < kMaxThreads) {
        ++started;
        std::promise<std::uintptr_t> where;
        std::future<std::uintptr_t> block = where.get_future();
        std::thread thread([where = std::move(where), touch]() mutable {
            const auto start = reinterpret_cast<std::uintptr_t>(touch());
            const bool stay = start % kPage == kMisreadOffset;
            where.set_value(start);
            if (stay) {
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

// Run by the ctest case sanitizer_reports_a_leak_of_ours (instrumented build
// only), never by the suite itself: it leaks on purpose, in a process that
// also opens and closes a GL window, to show that the leak check is on and
// that the suppressions for the system libraries do not hide a leak of ours.

#include <cstring>

#include "engine/render/RenderTestSupport.h"

namespace {

// Not inlined, so the leak report names it as the allocating frame.
[[gnu::noinline]] char* allocateOurOwnBlock() {
    char* block = new char[4242];
    std::memset(block, 1, 4242);
    return block;
}

}  // namespace

TEST(SanitizerLeakCheck, DISABLED_ReportsABlockOfOursLostAfterAWindowClosed) {
    char* volatile block = allocateOurOwnBlock();
    ASSERT_NE(block, nullptr);
    block = nullptr;  // the only pointer to it is gone: a leak
    {
        VELMORRA_NEEDS_GL(ctx);
    }
}

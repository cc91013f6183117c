// Linked into the instrumented test binary only (VELMORRA_SANITIZE). The
// sanitizer runtime reads these options before ASAN_OPTIONS, so they hold
// however the tests are started (scripts/sanitize, ctest, the binary by hand);
// a flag that ASAN_OPTIONS names still wins.
//
// intercept_tls_get_addr=0: with the hook on, the runtime records the block of
// thread-local storage each thread gets of a library loaded at run time (the
// GL driver's LLVM has one), for the leak check to scan. It takes any such
// block that starts 16 bytes into a page for one with the header an old C
// library put in front, and reads the two words before the block as its start
// and size. With today's C library those words are the allocator's own
// bookkeeping, so about once in 256 blocks the leak check at exit scans a
// made-up range and dies ("Tracer caught signal 11") after every test in the
// process has passed (tests/sanitizer/ThreadLocalBlockTest.cpp). Nothing is
// lost with the hook off: for any other block the hook records no range at
// all, as this C library allocates them with malloc, and the leak check scans
// them anyway, as it takes every block the dynamic linker allocates for
// reachable.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

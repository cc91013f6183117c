// Linked into the instrumented test binary only (VELMORRA_SANITIZE).
//
// The leak checker looks for leaks once, at exit, and names the library each
// leaked block was allocated in from the block's return addresses. The GL
// driver (and the libraries it pulls in) is loaded when a window opens and
// unloaded when SDL shuts the video down, so by exit its addresses belong to
// no library and no suppression can name it: every window test would report
// the driver's process-lived allocations as leaks of unknown origin.
//
// So in this binary nothing is unloaded: dlclose keeps the library (a later
// dlopen of it gets the same copy, as when another user still holds it) and
// reports success. This one definition takes the place of the C library's for
// every caller, SDL and the driver included, since the executable comes first
// in symbol lookup (the build exports it for that).

extern "C" int dlclose(void*) { return 0; }

#include "engine/platform/AlsaMessages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#define VELMORRA_HAS_ALSA 1
#endif

namespace engine::platform {

#ifdef VELMORRA_HAS_ALSA
namespace {

// The handler type of snd_lib_error_set_handler, from alsa/error.h (declared
// here so building needs no ALSA headers).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void logAlsaMessage(const char* file, int line, const char* function, int, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Log::debug(std::string("ALSA ") + (file ? file : "?") + ":" + std::to_string(line) + " (" +
               (function ? function : "?") + "): " + text);
}

}  // namespace

void routeAlsaMessagesToLog() {
    static const bool routed = [] {
        // Loading the library here keeps it loaded: SDL's own dlopen later gets this same
        // copy, whose handler is then already set.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return false;
        auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set && set(&logAlsaMessage) == 0;
    }();
    (void)routed;
}
#else
void routeAlsaMessagesToLog() {}
#endif

}  // namespace engine::platform

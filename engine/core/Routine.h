#pragma once
// Routines: C++20 coroutines owned by a component. A routine awaits seconds
// of game time, one frame, or the end of the frame; every wait lasts at
// least one frame. The world stops a routine when its owner's object is
// deactivated or destroyed, destroying the coroutine frame before the owner.
//
//   Routine Fade::run() {
//       for (int i = 0; i < 21; ++i) { step(); co_await waitSeconds(0.05f); }
//   }
//   ... startRoutine(run());

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class World;

class Routine {
public:
    struct promise_type {
        World* world = nullptr;
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    // The world takes the coroutine over when the routine is started.
    Handle release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

// Identifies a started routine; stale once the routine has finished or stopped.
struct RoutineRef {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
};

namespace routines {
void scheduleSeconds(Routine::Handle handle, float seconds);
void scheduleNextFrame(Routine::Handle handle);
void scheduleEndOfFrame(Routine::Handle handle);
}  // namespace routines

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const { routines::scheduleSeconds(handle, seconds); }
    void await_resume() const noexcept {}
};

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const { routines::scheduleNextFrame(handle); }
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const { routines::scheduleEndOfFrame(handle); }
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float seconds) { return WaitSeconds{seconds}; }
inline WaitNextFrame nextFrame() { return {}; }
inline WaitEndOfFrame endOfFrame() { return {}; }

}  // namespace engine

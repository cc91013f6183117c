#pragma once
// The desktop's share sheet and screen saver for the device services: the
// shared text goes to the system clipboard through SDL, and a notice saying
// so is shown over the game for a few seconds; keeping the screen awake
// turns SDL's screen saver off.

#include <mutex>
#include <optional>
#include <string>

#include "engine/services/DeviceServices.h"

namespace engine::platform {

class SdlClipboardNotice final : public services::ClipboardNotice {
public:
    static constexpr double kNoticeSeconds = 3.0;
    // `clock` gives the unscaled seconds notices are timed by.
    explicit SdlClipboardNotice(std::function<double()> clock) : m_clock(std::move(clock)) {}
    void setClipboardText(const std::string& text) override;
    void showNotice(const std::string& text) override;
    // The notice to show now, if one is still up.
    std::optional<std::string> currentNotice() const;

private:
    std::function<double()> m_clock;
    mutable std::mutex m_mutex;
    std::string m_notice;
    double m_shownAt = -1e9;
};

class SdlScreenSleep final : public services::ScreenSleepControl {
public:
    void keepAwake(bool awake) override;
    bool awake() const { return m_awake; }

private:
    bool m_awake = false;
};

}  // namespace engine::platform

/*
 * Hands shared text to SDL's clipboard, holds the latest notice until it times out, and switches
 * SDL's screen saver. One mutex covers the notice and its time, so a reader sees both from the
 * same call.
 */
#include "engine/platform/SdlDeviceBackends.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine::platform {

void SdlClipboardNotice::setClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0)
        Log::warning(std::string("the clipboard could not be set: ") + SDL_GetError());
}

void SdlClipboardNotice::showNotice(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_notice = text;
    m_shownAt = m_clock ? m_clock() : 0.0;
    Log::info("notice: " + text);
}

std::optional<std::string> SdlClipboardNotice::currentNotice() const {
    std::lock_guard lock(m_mutex);
    const double now = m_clock ? m_clock() : 0.0;
    // Without a clock both times are 0, so a notice stays until another replaces it.
    if (m_notice.empty() || now - m_shownAt > kNoticeSeconds) return std::nullopt;
    return m_notice;
}

void SdlScreenSleep::keepAwake(bool awake) {
    m_awake = awake;
    if (awake) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

}  // namespace engine::platform

/*
 * Runs a press-and-hold scanner, frame by frame. The pointer methods only flip ispressed; onUpdate
 * reads it and raises or lowers the image's fill amount, which is itself the only record of
 * progress. A full scan sets m_scanned, which ends the updates and swaps the scanner for the
 * profile. Done then closes the screen, and m_done makes a repeated press harmless.
 */
#include "game/tasks/family/attendance_mark.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Text.h"
#include "game/core/LevelCompletion.h"

namespace game {

namespace {
constexpr float kScanPerSecond = 0.2f;   // 5 s from empty
constexpr float kDrainPerSecond = 0.5f;  // 2 s from full
}  // namespace

void attendance_mark::onpointer_down() { ispressed = true; }
void attendance_mark::onpointer_up() { ispressed = false; }

// The label is looked up under the scan image on each call; without one, the prompt is skipped.
void attendance_mark::setPrompt(const char* text) const {
    if (auto* label = scanning_image->object().getComponentInChildren<engine::Text>(true)) label->setText(text);
}

// The AudioSource is optional, and without one the scanner works silently.
void attendance_mark::setScanSound(bool on) {
    if (auto* source = getComponent<engine::AudioSource>()) source->setEnabled(on);
}

void attendance_mark::onUpdate() {
    // Once the profile shows, the scan is over; the fill no longer matters.
    if (m_scanned) return;
    // A frame longer than a second counts as one.
    const float dt = std::min(world().time().deltaTime(), 1.0f);
    engine::Image& scan = *scanning_image;
    if (!ispressed) {
        setScanSound(false);
        setPrompt("Press and Hold");
        // Progress drains rather than resets. Released at 0.8 for 1 s, the fill drops to 0.3, and
        // a new press needs 3.5 s more to finish.
        scan.setFillAmount(std::clamp(scan.fillAmount() - kDrainPerSecond * dt, 0.0f, 1.0f));
        masking->setActive(false);
        // The image is hidden while the button is up, though its fill goes on draining.
        scan.setEnabled(false);
        return;
    }
    // A stored 0 means sound is on; with other values the source is left as it was, already off
    // from the unpressed frames.
    if (world().settings().getInt("sounds") == 0) setScanSound(true);
    masking->setActive(true);
    scan.setFillAmount(std::clamp(scan.fillAmount() + kScanPerSecond * dt, 0.0f, 1.0f));
    scan.setEnabled(true);
    setPrompt("Scanning ...");
    // The clamp stops at exactly 1.0, so the test succeeds on the very frame that fills the scan.
    if (scan.fillAmount() >= 1.0f) {
        m_scanned = true;
        scan.object().setActive(false);
        scan_btn->object().setActive(false);
        Profile->setActive(true);
        masking->setActive(false);
        setScanSound(false);
    }
}

void attendance_mark::Done() {
    if (m_done) return;
    m_done = true;
    setScanSound(false);
    object().setActive(false);
    // Signing in before something else at the school (the award in the hall): the level goes on.
    if (NextCheckPoint) {
        // The profile is closed only on this path; when the level ends here instead, it is left as
        // it is.
        Profile->setActive(false);
        NextCheckPoint->setActive(true);
        return;
    }
    completeLevel(*this);
}

}  // namespace game

using game::attendance_mark;
VELMORRA_REGISTER(attendance_mark) {
    VELMORRA_FIELD(ispressed);
    VELMORRA_FIELD(Profile);
    VELMORRA_FIELD(masking);
    VELMORRA_FIELD(scanning_image);
    VELMORRA_FIELD(scan_btn);
    VELMORRA_FIELD(NextCheckPoint);
    VELMORRA_METHOD(onpointer_down);
    VELMORRA_METHOD(onpointer_up);
    VELMORRA_METHOD(Done);
}

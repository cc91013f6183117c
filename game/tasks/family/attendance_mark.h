#pragma once
// The attendance scanner: holding the scan button fills the scan (5 s from
// empty), letting go drains it (2 s from full); a full scan shows the
// profile, whose done button ends the level, or, in a level that goes on
// after signing in, closes the profile and lights the next marker.

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

class attendance_mark : public engine::Component {
public:
    bool ispressed = false;
    engine::ObjectRef Profile;
    engine::ObjectRef masking;
    engine::Ref<engine::Image> scanning_image;
    engine::Ref<engine::Button> scan_btn;
    // Unset: the done button ends the level. Set: it lights this marker instead.
    engine::ObjectRef NextCheckPoint;

    void onUpdate() override;

    void onpointer_down();
    void onpointer_up();
    void Done();

private:
    void setPrompt(const char* text) const;
    void setScanSound(bool on);
    bool m_scanned = false;
    bool m_done = false;
};

}  // namespace game

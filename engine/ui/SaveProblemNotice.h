#pragma once
// Tells the player, once a run, that progress cannot be saved (a read-only or
// full data folder, or a settings path that cannot be used). The log says so
// on every failed save; this is the one thing the player sees. Put one in each
// scene the player spends time in; whichever is showing when the first save
// fails claims the notice, and no later scene shows it again.
//
//   {"type": "SaveProblemNotice", "Panel": "@savenotice", "Label": "@savenotice/text:Text"}
//
// `Panel` (usually inactive in the scene) is switched on for `Seconds` of
// unscaled time, so a paused game shows it too; `Label`, when set, is given
// the notice's text.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

namespace engine {

class SaveProblemNotice : public Component {
public:
    static constexpr const char* kMessage = "Progress cannot be saved on this device";

    ObjectRef Panel;
    Ref<Text> Label;
    float Seconds = 5.0f;

    void onUpdate() override;
    bool showing() const { return m_hideAt >= 0.0; }

private:
    double m_hideAt = -1.0;  // unscaled time at which the panel goes away, -1 when not showing
};

}  // namespace engine

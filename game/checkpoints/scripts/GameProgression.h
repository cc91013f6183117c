#pragma once
// A one-time highlight on an interface screen: the first time the screen is
// shown the screen dims, one button is lifted above the dimming and the
// others are made inert, so the player sees what to press. A stored flag
// keeps it to the first time, across runs.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"

namespace game {

class GameProgression : public engine::Component {
public:
    std::string key;
    std::vector<engine::Ref<engine::Button>> Extra_btns;
    bool SetPatent = false;
    engine::ObjectRef parent;
    engine::Ref<engine::Button> Main_btns;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    engine::Ref<engine::Image> fade;
    bool on_own_time = false;
    float time = 0.0f;
    bool anotherparent = false;
    std::vector<engine::Ref<engine::Button>> parentchange_btns;
    engine::ObjectRef parentobj;
    engine::Ref<engine::ScrollView> sr;

    void onStart() override;

    void imageon();
    void ItemChange();
};

}  // namespace game

#pragma once
// The catching volume of two chase games. A fleeing thief (tag "Theif") in
// reach brings up the catch button; pressing it catches him and ends the
// level, or, with `endlevel` off (a catch in the middle of a chase), puts him
// and the volume at PosAfterCatch under the fade and lights NextParticle. Fleeing family members (tag "Family") are caught on contact, the
// counter drops, and the third catch ends the level. The count of family
// members caught is shared by every catching volume of the level.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/ActionButtonOffer.h"
#include "game/core/GameManager.h"

namespace game {

class ThiefCatch : public engine::Component {
public:
    static int familymembers;

    engine::Ref<GameManager> GameManage;
    engine::ObjectRef NextParticle;
    std::vector<engine::ObjectRef> PosAfterCatch;
    engine::Ref<engine::Button> CatchButton;
    engine::ObjectRef ThiefPlayer;
    engine::Ref<engine::Image> bar;
    engine::Ref<engine::Text> number;
    std::vector<engine::ObjectRef> texts;
    engine::ObjectRef Cylender;
    // Off for a thief caught on the way (a lookout before the real chase): the
    // catch moves on through ChangePosition instead of ending the level.
    bool endlevel = true;

    void onStart() override;
    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void f_CatchTheif();
    void f_CatchFamily();
    void ChangePosition();
    void showtext(int num);

private:
    engine::Routine hidetext();

    int num = 3;
    ActionButtonOffer m_offer;
    bool m_thiefCaught = false;
};

}  // namespace game

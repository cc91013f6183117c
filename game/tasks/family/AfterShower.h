#pragma once
// After the shower: 3.5 s after its object comes on the water stops; at 4 s
// she stands at her place, the towel glides to its hook and the button to
// take her dress comes up; pressing it ends the level.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace game {

class AfterShower : public engine::Component {
public:
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    engine::ObjectRef Player;
    engine::ObjectRef POS;
    engine::ObjectRef GrabDress_btn;
    bool lerp = false;
    engine::ObjectRef Item;
    glm::vec3 startp{0.0f};
    glm::quat startr{1.0f, 0.0f, 0.0f, 0.0f};
    engine::ObjectRef endp;
    float totaltime = 0.0f;
    float timepassed = 0.0f;
    engine::ObjectRef water;
    engine::ObjectRef cameraauido;
    engine::ObjectRef smoke;
    engine::ObjectRef light;

    void onStart() override;
    void onUpdate() override;

    void end();
    void stopwater();
    void ItemChange();
    void success();

private:
    bool m_dressed = false;
};

}  // namespace game

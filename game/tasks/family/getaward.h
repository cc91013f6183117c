#pragma once
// The award ceremony: behind the fade image she is put at her spot; the
// award glides from the table into her hand, she holds it up ("fasttray")
// and the level ends, 3 s from the start.

#include <glm/ext/quaternion_float.hpp>
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace game {

class getaward : public engine::Component {
public:
    engine::ObjectRef cheiftalkcamera;
    engine::ObjectRef player;
    engine::ObjectRef pos;
    engine::ObjectRef awardontable;
    engine::ObjectRef awardinhand;
    bool NeedLerp = false;
    bool Startlerp = false;
    engine::ObjectRef Item;
    glm::vec3 Startp{0.0f};
    engine::ObjectRef Endp;
    glm::quat StartR{1.0f, 0.0f, 0.0f, 0.0f};
    float TotalTime = 0.0f;
    float TimePassed = 0.0f;

    void onStart() override;
    void onUpdate() override;

    void changepos();
    void anim();
    void success();
};

}  // namespace game

#pragma once
// An endless road of two pieces: whenever something enters the volume, the
// piece behind is moved on to the joint at the end of the piece in use, and
// the two swap roles.

#include "engine/core/Component.h"

namespace game {

class Generate : public engine::Component {
public:
    engine::ObjectRef Patch;
    engine::ObjectRef temp;
    engine::ObjectRef Currunt_Patch;

    void onTriggerEnter(const engine::Contact& other) override;

    void Get_Patch();
};

}  // namespace game

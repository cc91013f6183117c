#pragma once
// A door's volume: the player or a walking character coming through opens
// (or closes) the door on the parent object, switches the listed objects on
// and off, and 4 s later the door's flags are reset.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class OnOffEnv : public engine::Component {
public:
    std::vector<engine::ObjectRef> OnObject;
    std::vector<engine::ObjectRef> OffObject;
    bool OpenDoor = false;

    void onTriggerEnter(const engine::Contact& other) override;

    void DoorPosition();
};

}  // namespace game

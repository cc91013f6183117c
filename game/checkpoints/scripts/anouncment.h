#pragma once
// Sets up an announcement when its object comes on: the announcement camera
// instead of the player's, the player at her place, the audience clapping,
// the minimap away and the marker that follows lit.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class anouncment : public engine::Component {
public:
    engine::ObjectRef Maincamera;
    engine::ObjectRef cheiftalkcamera;
    std::vector<engine::ObjectRef> othermodeles;
    engine::ObjectRef player;
    engine::ObjectRef pos;
    engine::ObjectRef talkcheckpoint;

    void onStart() override;
};

}  // namespace game

#pragma once
// Where walking passengers sit down: anything entering the volume brings out
// the seated versions.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class Walk2Sit : public engine::Component {
public:
    std::vector<engine::ObjectRef> SitInPassanger;

    void onTriggerEnter(const engine::Contact& other) override;
};

}  // namespace game

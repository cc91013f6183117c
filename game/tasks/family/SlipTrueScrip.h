#pragma once
// A character who slips 5 s after it comes on.

#include "engine/core/Component.h"

namespace game {

class SlipTrueScrip : public engine::Component {
public:
    void onStart() override;

private:
    engine::Routine slipLater();
};

}  // namespace game

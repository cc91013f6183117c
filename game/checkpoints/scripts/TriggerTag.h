#pragma once
// A volume that switches off whatever tagged "pagal" walks into it.

#include "engine/core/Component.h"

namespace game {

class TriggerTag : public engine::Component {
public:
    void onTriggerEnter(const engine::Contact& other) override;
};

}  // namespace game

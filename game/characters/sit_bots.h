#pragma once
// A seat: when the walking character it waits for (tag "AI_Bot", object name
// `name` exactly) reaches its volume, the walker goes and its seated version
// takes its place.

#include <string>

#include "engine/core/Component.h"

namespace game {

class sit_bots : public engine::Component {
public:
    engine::ObjectRef sit_model;
    std::string name;

    void onTriggerEnter(const engine::Contact& other) override;
};

}  // namespace game

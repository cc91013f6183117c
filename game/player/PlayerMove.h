#pragma once
// The player on foot: walks by the stick relative to her own facing, falls
// under gravity, and toggles between walking and running with the "Sprint"
// button. Other components read and set the running state and the speeds
// through the accessors below, or disable this component to hold her still.

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/physics/CharacterMover.h"
#include "engine/ui/Image.h"

namespace game {

class PlayerMove : public engine::Component {
public:
    float Walkspeed = 3.0f;  // the speed in use: the walking speed, or RunSpeed while running
    float RunSpeed = 6.0f;
    bool IsRunning = false;
    engine::ObjectRef CFSprint;  // the sprint button, with its TouchControlsButtonSprites
    engine::SpriteAsset runsprite;
    engine::SpriteAsset walksprite;
    float speedTemp = 0.0f;  // the walking speed, kept at start
    float gravity = 20.0f;
    glm::vec3 moveDirection{0.0f};
    engine::Ref<engine::CharacterMover> controller;
    float moveVertical = 0.0f;
    engine::Ref<engine::Image> Arrow;  // may be unset

    bool Sprint() const { return IsRunning; }
    void Sprint(bool running) { IsRunning = running; }
    float speed() const { return Walkspeed; }
    void speed(float value) { Walkspeed = value; }
    float SprintSpeed() const { return RunSpeed; }
    void SprintSpeed(float value) { RunSpeed = value; }

    void onStart() override;
    void onUpdate() override;

private:
    void toggleSprint();
    void showSprintSprite(const engine::SpriteAsset& sprite);
    bool m_warnedNoMover = false;
    bool m_warnedNoSprites = false;
};

}  // namespace game

#pragma once
// A level end by arrival: a cover image 2 s after the player walks in, the
// success camera and the level-end step at once, the success box after 4 s.

#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace game {

class GameManager;

class FadeSuccess : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::Ref<engine::Image> FadeSuccessImage;

    void onTriggerEnter(const engine::Contact& other) override;
    void OnFadeImage();
};

}  // namespace game

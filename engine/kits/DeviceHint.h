#pragma once
// A hint that names the controls of the device in use: its Text shows
// `Touch`, `Keyboard` or `Controller` after the device the player used last
// (engine::Input::lastDevice), and changes as soon as the player picks up
// another one. With `OnceKey` set, the hint is shown the first time only:
// after `Seconds` on screen it hides itself and stores 1 under the key, and
// an object whose key is already stored hides at once.
//
//   {"type": "DeviceHint", "Touch": "Drag the stick to walk", "Keyboard": "W A S D to walk",
//    "Controller": "Left stick to walk", "OnceKey": "HintWalk", "Seconds": 6}

#include <string>

#include "engine/core/Component.h"

namespace engine {

class DeviceHint : public Component {
public:
    std::string Touch;
    std::string Keyboard;
    std::string Controller;
    std::string OnceKey;
    float Seconds = 6.0f;

    void onEnable() override;
    void onUpdate() override;

private:
    void show();
    float m_shownFor = 0.0f;
};

}  // namespace engine

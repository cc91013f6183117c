#pragma once
// Keys that press a button on screen, for the buttons of play that keys and
// controllers need too (the action button: F or the controller's Y). A
// shortcut works while its button is usable and no menu has the keys
// (UiFocus runs it, after the menus).
//
//   {"type": "ButtonShortcut", "Keys": ["F", "PadY"]}

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class ButtonShortcut : public Component {
public:
    std::vector<std::string> Keys;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine

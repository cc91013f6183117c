#pragma once
// The share button: opens the platform's share sheet with the game's store
// address as the shared text. The address is a build setting
// (config/frontend.json); a scene may give its own text in `body`.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class Share : public engine::Component {
public:
    std::string subject = "Check out our new game";
    std::string body;  // the store web address from the settings unless the scene sets one

    void onCreate() override;
    void andriosTxtsharing();

private:
    engine::Routine shareAfterTheFrame();
};

}  // namespace game

#pragma once
// The success prompt: the first screen of the success popup, offering the
// double reward before the screen that follows it.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace game {

class PreSuccess : public engine::Component {
public:
    static engine::Ref<PreSuccess> Instance;
    engine::ObjectRef Successpopup;
    engine::Ref<engine::Text> TotalScore;
    std::string Score_pref;
    bool Win = false;

    void onCreate() override;
    // Leaves the prompt for the next screen.
    void Later();
    // After a watched rewarded video: 200 more coins, then the next screen.
    void DoubleReward();
};

}  // namespace game

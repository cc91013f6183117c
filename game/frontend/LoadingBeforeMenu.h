#pragma once
// The splash screen's own sequence: 9 s after the splash appears it offers
// the app-open ad, and 3 s later it opens the main menu. It sits on the
// splash screen, so it starts when the consent step first shows that screen.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class LoadingBeforeMenu : public engine::Component {
public:
    static constexpr float kBeforeAppOpenAd = 9.0f;
    static constexpr float kAfterAppOpenAd = 3.0f;

    void onStart() override;

private:
    engine::Routine toMenu();
};

}  // namespace game

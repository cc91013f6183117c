#pragma once
// The boot scene's two screens: the consent loading screen, shown while the
// consent form is pending, and the splash screen, whose own sequence leads
// to the main menu. At start it sets the time scale to 1 and hands over to
// the ad manager's boot flow, which switches the screens through Instance.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class GameLoad : public engine::Component {
public:
    static engine::Ref<GameLoad> Instance;

    engine::ObjectRef ConsentLoadingScreen;
    engine::ObjectRef SplashLoadingScreen;

    void ShowConsentLoading();
    void ShowSplashLoading();
    void HideConsentLoading();

    void onCreate() override;
    void onStart() override;
};

}  // namespace game

#pragma once
// The loading scene: shows the loading banner, then (for the gameplay scene)
// an interstitial, loads the target scene in the background and fills the
// progress bar as it goes. Leaving the scene hides the loading banner again.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class LoadingScript : public engine::Component {
public:
    engine::ObjectRef loadingObj;     // the loading screen, destroyed when the load completes
    engine::ObjectRef loadingFiller;  // the progress bar, an object with an Image
    std::string sceneToLoad = "MainScene";

    void onStart() override;
    void onDestroy() override;

private:
    engine::Routine load();
    void showProgress(float progress);
};

}  // namespace game

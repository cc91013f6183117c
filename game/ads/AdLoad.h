#pragma once
// The short ad loading panel: an overlay with a progress filler, shown for a
// few seconds before a menu or pause box opens while a placement shows the
// large banner. With the default times the overlay opens at once, stays
// empty for 1 s, fills over the next second, stays full for 1 s and closes
// 3 s after the call, running the caller's completion just before it closes.
// All on game time: while the time scale is 0 the panel waits.
//
// One panel per run, kept across scene loads; a panel brought by a newly
// loaded scene replaces the older one (whose running panels then never
// complete). Both timers of a panel are owned by the panel's object.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Canvas;
class Image;
}  // namespace engine

namespace game {

class AdLoad : public engine::Component {
public:
    static AdLoad* Instance() { return _instance.get(); }

    float timeBeforeLoad = 1.0f;
    float LoadingTime = 1.0f;
    float timeafterLoad = 1.0f;
    engine::Ref<engine::Canvas> loadingCanvas;
    engine::Ref<engine::Image> loadingFiller;

    // `onComplete` may be empty. It belongs to the component whose hook is
    // running when the panel is asked for, and is dropped if that component
    // is gone by the time the panel completes.
    void ShowPanel(std::function<void()> onComplete);
    // The same without a completion, for buttons bound in a scene.
    void ShowPanel() { ShowPanel(nullptr); }

    void Initialize();
    void StartFiller();
    void SetFiller(float passedTime);

    void onCreate() override;

private:
    static engine::Ref<AdLoad> _instance;
    void setOverlayActive(bool active);
};

}  // namespace game

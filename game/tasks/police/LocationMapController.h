#pragma once
// The location map: when its object becomes active, an animated map panel is
// shown for 9 s with the game's controls hidden; then the map goes, the
// controls come back and the object switches itself off.

#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace game {

class LocationMapController : public engine::Component {
public:
    engine::Ref<engine::Image> MapPanel;

    void onStart() override;

private:
    engine::Routine LocatorFun();
};

}  // namespace game

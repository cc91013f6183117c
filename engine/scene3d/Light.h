#pragma once
// The scene's sun: a directional light shining along its object's forward
// axis, and the ambient colour that fills the shadows. A scene has one; if
// several are live, the one enabled last lights the world.

#include "engine/core/Colour.h"
#include "engine/core/Component.h"

namespace engine {

class Light : public Component {
public:
    Colour LightColour = Colour::white();  // "Colour" in scene files
    float Intensity = 1.0f;
    Colour Ambient{0.45f, 0.45f, 0.5f, 1.0f};

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine

#pragma once
// A time of day for a level: while it is enabled, the sun takes its colour,
// strength, ambient fill and (when `SunRotation` is set) its angle, the
// listed cameras clear to its sky colour, and the listed objects (street
// lamps, car headlights) are shown. Disabling it puts back exactly what it
// changed; `Hide` lists objects hidden meanwhile (the daytime ambience). A level's tree carries one when the level happens at night or in
// the evening.
//
//   {"type": "LightingPreset", "Sun": "@sun:Light", "SunColour": "#8fa6ff", "SunIntensity": 0.25,
//    "Ambient": "#1c2540", "Sky": "#060a18", "Cameras": ["@maincam:Camera"], "Show": ["@streetlights"]}

#include <vector>

#include <glm/glm.hpp>
#include <glm/ext/quaternion_float.hpp>

#include "engine/core/Colour.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class Light;
class Camera;

class LightingPreset : public Component {
public:
    Ref<Light> Sun;
    Colour SunColour = Colour::white();
    float SunIntensity = 1.0f;
    Colour Ambient{0.45f, 0.45f, 0.5f, 1.0f};
    bool TurnSun = false;
    glm::vec3 SunRotation{50.0f, -30.0f, 0.0f};  // euler degrees, used when TurnSun is set
    Colour Sky{0.19f, 0.3f, 0.47f, 1.0f};
    std::vector<Ref<Camera>> Cameras;
    std::vector<ObjectRef> Show;
    std::vector<ObjectRef> Hide;

    bool applied() const { return m_applied; }

    void onEnable() override;
    void onDisable() override;

private:
    bool m_applied = false;
    Colour m_sunColour;
    float m_sunIntensity = 1.0f;
    Colour m_ambient;
    glm::quat m_sunRotation{1, 0, 0, 0};
    std::vector<std::pair<Ref<Camera>, Colour>> m_skies;
    std::vector<std::pair<ObjectRef, bool>> m_shown;
};

}  // namespace engine

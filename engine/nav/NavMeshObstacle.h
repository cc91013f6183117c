#pragma once
// A box carved out of the navigation mesh (agents keep their radius away
// from it). Moving the obstacle builds the tiles under its old and new
// places again at the next agent update.

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class NavMeshObstacle : public Component {
public:
    glm::vec3 Centre{0.0f};
    glm::vec3 Size{1.0f};

    void onEnable() override;
    void onDisable() override;

    // The footprint's corners on the ground (x, z) and the height range; false for a degenerate size.
    bool footprint(std::vector<glm::vec2>& corners, float& minY, float& maxY) const;
};

}  // namespace engine

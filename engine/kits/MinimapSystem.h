#pragma once
// Keeps the minimap markers of a world that are enabled on active objects,
// so controllers find them without searching the scene every frame.

#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"

namespace engine {

class World;
class MinimapMarker;

class MinimapSystem final : public EngineSystem {
public:
    static constexpr int kOrder = 520;
    static MinimapSystem* of(World& world);

    void add(MinimapMarker& marker);
    void remove(MinimapMarker& marker);
    // Live markers, in the order they were enabled.
    std::vector<MinimapMarker*> markers() const;
    // The same into a list the caller keeps, so a frame's refresh allocates nothing.
    void markers(std::vector<MinimapMarker*>& out) const;

private:
    std::vector<Ref<MinimapMarker>> m_markers;
};

}  // namespace engine

/*
 * Holds handles to the enabled markers, which add and remove themselves, and hands controllers
 * plain pointers to those still alive.
 */
#include "engine/kits/MinimapSystem.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/kits/MinimapMarker.h"

namespace engine {

namespace {
// This constant exists for its initialiser, which registers the factory during static
// initialisation.
const bool registered = registerSystem(MinimapSystem::kOrder, [](World&) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<MinimapSystem>();
});
}  // namespace

MinimapSystem* MinimapSystem::of(World& world) {
    (void)registered;
    return world.system<MinimapSystem>();
}

void MinimapSystem::add(MinimapMarker& marker) {
    const Ref<MinimapMarker> ref(&marker);
    // Adding a marker twice leaves one entry, so a single remove() is enough.
    if (std::find(m_markers.begin(), m_markers.end(), ref) == m_markers.end()) m_markers.push_back(ref);
}

void MinimapSystem::remove(MinimapMarker& marker) {
    const Ref<MinimapMarker> ref(&marker);
    // Handles whose marker has gone are swept out in the same pass.
    m_markers.erase(std::remove_if(m_markers.begin(), m_markers.end(),
                                   [&](const Ref<MinimapMarker>& m) { return m == ref || !m; }),
                    m_markers.end());
}

std::vector<MinimapMarker*> MinimapSystem::markers() const {
    std::vector<MinimapMarker*> out;
    markers(out);
    return out;
}

// The pointers are meant for immediate use; unlike the stored handles, they do not notice a marker
// being destroyed.
void MinimapSystem::markers(std::vector<MinimapMarker*>& out) const {
    out.clear();
    out.reserve(m_markers.size());
    for (const auto& ref : m_markers)
        if (MinimapMarker* m = ref.get()) out.push_back(m);
}

}  // namespace engine

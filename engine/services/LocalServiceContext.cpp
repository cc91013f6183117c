/*
 * Bundles the state the local services share, and turns a fill policy into yes-or-no answers, with
 * a ratio using up one random number per answer.
 */
#include "engine/services/LocalServiceContext.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::services {

LocalServiceContext LocalServiceContext::make(World& world, std::shared_ptr<const ServicesConfig> config,
                                              bool headless) {
    LocalServiceContext c;
    c.world = &world;
    c.system = ServicesSystem::of(world);
    if (!c.system) Log::error("services: the world has no services system; the local services will never answer");
    c.journal = std::make_shared<ServiceJournal>(&world);
    if (!config) config = std::make_shared<ServicesConfig>();
    c.screen = std::make_shared<AdScreen>(config->screen.width, config->screen.height, config->screen.density);
    // Moved last, because the screen above still reads its size through this pointer.
    c.config = std::move(config);
    c.headless = headless;
    return c;
}

FillDraw::FillDraw(const FillPolicy& policy) : m_policy(policy), m_sequence(policy.seed) {}

bool FillDraw::next() {
    switch (m_policy.kind) {
        case FillPolicy::Kind::Always: return true;
        case FillPolicy::Kind::Never: return false;
        case FillPolicy::Kind::Ratio: {
            // 24 bits of the draw as a fraction in [0, 1): exact in a double, the same on every platform.
            const double draw = static_cast<double>(m_sequence() >> 8) / 16777216.0;
            // The draw stays below 1, so a ratio of 1 fills every time and 0 never does; 0.25
            // fills when the 24 bits are below 4194304.
            return draw < m_policy.ratio;
        }
    }
    return true;
}

}  // namespace engine::services

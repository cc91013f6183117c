#pragma once
// What every local service shares: the world it answers in, the services
// system that delivers its answers, the journal, the ad screen and the
// configuration. Built once by installLocalServices (LocalServices.h).

#include <memory>
#include <random>

#include "engine/services/AdScreen.h"
#include "engine/services/ServiceJournal.h"
#include "engine/services/ServicesConfig.h"
#include "engine/services/ServicesSystem.h"

namespace engine {
class World;
}

namespace engine::services {

struct LocalServiceContext {
    World* world = nullptr;
    ServicesSystem* system = nullptr;
    std::shared_ptr<ServiceJournal> journal;
    std::shared_ptr<AdScreen> screen;
    std::shared_ptr<const ServicesConfig> config;
    // Headless runs close showing ads and answer consent forms by themselves after the configured times.
    bool headless = true;

    // A context for `world` with fresh journal and screen; null system if the module's system is missing.
    static LocalServiceContext make(World& world, std::shared_ptr<const ServicesConfig> config, bool headless);
};

// Draws the fill decisions of one format from its own seeded sequence, so a
// ratio gives the same answers in the same order on every run.
class FillDraw {
public:
    explicit FillDraw(const FillPolicy& policy);
    bool next();

private:
    FillPolicy m_policy;
    std::mt19937 m_sequence;  // its output is fixed by the standard, so runs repeat across platforms
};

}  // namespace engine::services

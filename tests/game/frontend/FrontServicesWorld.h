#pragma once
// A world for the front-end tests that need the platform services: the
// local ad networks, consent facility, analytics and device (from the ad
// tests' fast configuration), the frontend fixture root and then the ads
// fixture root (its config/ads.json) before the shipped assets, so the real
// scenes load with the fixtures' settings. A test clock for the daily reward.

#include <gtest/gtest.h>

#include <string>

#include "../ads/AdsTestWorld.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "game/frontend/DailyReward.h"

namespace fronttest {

class FrontServices : public adstest::AdsTest {
protected:
    FrontServices() { game::DailyReward::setClock([this] { return today; }); }
    ~FrontServices() override { game::DailyReward::setClock(nullptr); }

    void install() {
        // A test that starts over tears the old world down first, as the fixture's end does: a world
        // made while another is alive would take over its handles.
        if (world) {
            services = {};
            world.reset();
        }
        adstest::AdsTest::install();
        world->assets().addRootFront(std::string(VELMORRA_TEST_FIXTURES) + "/frontend");
    }
    engine::SettingsStore& store() { return world->settings(); }
    engine::Object* at(const std::string& path) { return world->findByPath(path); }
    bool shown(const std::string& path) {
        engine::Object* o = at(path);
        return o && o->activeInHierarchy();
    }
    engine::Button* buttonAt(const std::string& path) {
        engine::Object* o = at(path);
        return o ? o->getComponent<engine::Button>() : nullptr;
    }
    // A click as a tap would make it: only when the button takes input.
    bool tap(const std::string& path) {
        engine::Button* b = buttonAt(path);
        return b && b->isInteractable() && b->click();
    }
    bool logged(const std::string& line) const { return log->contains(line); }
    bool loggedContaining(const std::string& part) const { return log->containsText(part); }
    int errors() const {
        int n = 0;
        for (const auto& record : log->records()) n += record.level == engine::LogLevel::Error;
        return n;
    }

    game::CalendarDay today{2026, 150};
};

}  // namespace fronttest

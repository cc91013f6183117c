#pragma once
// Starts the analytics service: it asks the service to check (and repair)
// what it depends on and, once that is reported available, brings up its
// default app instance. The level events themselves are logged by the level
// controller; the game logs only the four level start and end families.

#include <atomic>

#include "engine/core/Component.h"

namespace game {

class Analytics : public engine::Component {
public:
    // The dependency check reported everything available. Nothing in the game
    // waits for it: events are logged either way. The check's answer may come
    // from another thread on a real service, hence atomic.
    static std::atomic<bool> isAnalyticsReady;

    void onStart() override;
};

}  // namespace game

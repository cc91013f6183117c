/*
 * Each pass runs one cycle: the entry moves the suspect's shared route index on and turns the
 * collider off, and a delayed call by name to Activate turns it back on.
 */
#include "game/checkpoints/change_wp_index.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "game/tasks/police/Run.h"

namespace game {

namespace {
constexpr float kRearmAfter = 2.0f;
}

void change_wp_index::onTriggerEnter(const engine::Contact& other) {
    if (other.compareTag("theif")) {
        Run& suspect = *Run::Instance;
        const int count = static_cast<int>(suspect.waypoints.size());
        // An empty route has no next waypoint to give.
        if (count > 0) suspect.index = (suspect.index + 1) % count;
        // While the collider is off, a second collider of the same suspect cannot push the index
        // on twice in one pass.
        require<engine::BoxCollider>().setEnabled(false);
    }
    invoke("Activate", kRearmAfter);
}

void change_wp_index::Activate() { require<engine::BoxCollider>().setEnabled(true); }

}  // namespace game

using game::change_wp_index;
VELMORRA_REGISTER(change_wp_index) { VELMORRA_METHOD(Activate); }

#pragma once
// Ending the level from any component: the completion entry is StayinParking
// of the TriggerScript on the level controller's object. A scene without a
// level controller (a fixture, a front-end scene) logs one error naming the
// caller and carries on.
//
//   completeLevel(*this);             // now
//   completeLevelAfter(*this, 2.0f);  // the delayed call "StayinParking"

namespace engine {
class Component;
}

namespace game {

class TriggerScript;

// The completion entry of this scene's level, or null with a logged error naming `caller`.
TriggerScript* levelCompletionEntry(const engine::Component& caller);
// True when the completion entry ran (or was scheduled).
bool completeLevel(const engine::Component& caller);
bool completeLevelAfter(const engine::Component& caller, float seconds);

}  // namespace game

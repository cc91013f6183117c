/*
 * Both completion calls look up the TriggerScript through GameManager::Instance at the moment of
 * the call, then run StayinParking directly or schedule it by name. Their result tells only that
 * an entry was found, not that the level has ended.
 */
#include "game/core/LevelCompletion.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/core/GameManager.h"
#include "game/core/TriggerScript.h"

namespace game {

TriggerScript* levelCompletionEntry(const engine::Component& caller) {
    const std::string who = caller.typeName() + " on \"" + caller.object().path() + "\"";
    GameManager* controller = GameManager::Instance.get();
    if (!controller) {
        engine::Log::error("no level controller (GameManager) in this scene: " + who + " cannot end the level");
        return nullptr;
    }
    auto* entry = controller->object().getComponent<TriggerScript>();
    if (!entry)
        engine::Log::error("the level controller \"" + controller->object().path() +
                           "\" has no TriggerScript: " + who + " cannot end the level");
    return entry;
}

bool completeLevel(const engine::Component& caller) {
    TriggerScript* entry = levelCompletionEntry(caller);
    if (entry) entry->StayinParking();
    return entry != nullptr;
}

bool completeLevelAfter(const engine::Component& caller, float seconds) {
    TriggerScript* entry = levelCompletionEntry(caller);
    // The entry is looked up now, not when the delay ends, and the delayed call is made on it
    // rather than on the caller.
    if (entry) entry->invoke("StayinParking", seconds);
    return entry != nullptr;
}

}  // namespace game

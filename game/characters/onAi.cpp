#include "game/characters/onAi.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/AICarController.h"
#include "engine/kits/MinimapMarker.h"
#include "game/characters/CharacterSupport.h"

namespace game {

void onAi::onStart() { invoke("Start_Patrol", startwait); }

void onAi::Start_Patrol() {
    if (auto* driver = getComponent<engine::AICarController>()) driver->setEnabled(true);
    else engine::Log::warning(characters::where(*this) + ": no AICarController on the car; it stays where it is");
    // Town traffic has no marker effect of its own; a car that has one shows it.
    if (engine::Object* effect = Layerparticle.get()) effect->setActive(true);
    if (auto* marker = getComponent<engine::MinimapMarker>()) marker->setEnabled(true);
    setEnabled(false);
}

}  // namespace game

using game::onAi;
VELMORRA_REGISTER(onAi) {
    VELMORRA_FIELD(Layerparticle);
    VELMORRA_FIELD(startwait);
    VELMORRA_METHOD(Start_Patrol);
}

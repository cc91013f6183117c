/*
 * At start, looks up the onAi on the chosen car and enables it, leaving the wait before driving to
 * that component. If the car or its onAi is absent, it logs which one and changes nothing.
 */
#include "game/characters/onai_car.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSupport.h"
#include "game/characters/onAi.h"

namespace game {

void onai_car::onStart() {
    engine::Object* target = car.get();
    onAi* starter = target ? target->getComponent<onAi>() : nullptr;
    if (!starter) {
        engine::Log::warning(characters::where(*this) + ": " +
                             (target ? "\"" + target->path() + "\" has no onAi" : std::string("no car is set")) +
                             "; no car sets off");
        return;
    }
    starter->setEnabled(true);
}

}  // namespace game

using game::onai_car;
VELMORRA_REGISTER(onai_car) { VELMORRA_FIELD(car); }

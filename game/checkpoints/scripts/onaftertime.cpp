/*
 * Start schedules the named call on, which must stay registered below for the timer to find it.
 */
#include "game/checkpoints/scripts/onaftertime.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"

namespace game {

void onaftertime::onStart() { invoke("on", time); }

void onaftertime::on() { obj->setActive(true); }

}  // namespace game

using game::onaftertime;
VELMORRA_REGISTER(onaftertime) {
    VELMORRA_FIELD(time);
    VELMORRA_FIELD(obj);
    VELMORRA_METHOD(on);
}

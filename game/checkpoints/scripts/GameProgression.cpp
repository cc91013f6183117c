/*
 * Runs once per stored key: onStart checks the flag, rearranges the screen and then writes the
 * flag, so later starts return before touching anything. The dimming image comes on at once or
 * after a delay, through the same imageon method.
 */
#include "game/checkpoints/scripts/GameProgression.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"

namespace game {

void GameProgression::onStart() {
    engine::SettingsStore& store = world().settings();
    // Screens that share a key share the highlight: the first one shown uses it up for the others.
    if (store.getInt(key) != 0) return;
    if (SetPatent) world().reparent(Main_btns->object(), parent.get(), true);
    if (on_own_time) invoke("imageon", time);
    else imageon();
    ItemChange();
    for (const auto& button : Extra_btns) button->setInteractable(false);
    if (anotherparent)
        for (const auto& button : parentchange_btns) world().reparent(button->object(), parentobj.get(), true);
    if (sr) sr->setEnabled(false);
    store.setInt(key, 1);
}

void GameProgression::imageon() { fade->object().setActive(true); }

// The off list goes first, so an object named in both lists ends up on.
void GameProgression::ItemChange() {
    for (const auto& o : OffItems) o->setActive(false);
    for (const auto& o : OnItems) o->setActive(true);
}

}  // namespace game

using game::GameProgression;
VELMORRA_REGISTER(GameProgression) {
    VELMORRA_FIELD(key);
    VELMORRA_FIELD(Extra_btns);
    VELMORRA_FIELD(SetPatent);
    VELMORRA_FIELD(parent);
    VELMORRA_FIELD(Main_btns);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(fade);
    VELMORRA_FIELD(on_own_time);
    VELMORRA_FIELD(time);
    VELMORRA_FIELD(anotherparent);
    VELMORRA_FIELD(parentchange_btns);
    VELMORRA_FIELD(parentobj);
    VELMORRA_FIELD(sr);
    VELMORRA_METHOD(imageon);
    VELMORRA_METHOD(ItemChange);
}

/*
 * Every late update asks nextMarker for the marker nearest the minimap's followed object and
 * compares it with the one held in m_goal. Only a change drops the old MinimapMarker and adds one
 * to the new goal. Disabling drops it too, so the first late update after enabling again builds it
 * afresh.
 */
#include "game/hud/MinimapGoal.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapController.h"
#include "engine/kits/MinimapMarker.h"
#include "game/hud/NextMarker.h"

namespace game {

void MinimapGoal::drop() {
    if (engine::MinimapMarker* marker = m_marker.get()) world().destroy(*marker);
    m_marker = {};
    m_goal = {};
}

void MinimapGoal::onDisable() { drop(); }

void MinimapGoal::onLateUpdate() {
    auto* minimap = getComponent<engine::MinimapController>();
    engine::Object* followed = minimap ? minimap->target().get() : nullptr;
    engine::Object* goal = followed ? nextMarker(world(), followed->transform().position()) : nullptr;
    // An unchanged goal whose icon is gone falls through, so the icon is made again.
    if (goal == m_goal.get() && (m_marker || !goal)) return;
    drop();
    // Past here minimap is not null, because a goal is only looked for when there is a followed
    // object.
    if (!goal) return;
    engine::MinimapMarker& marker = goal->addComponent<engine::MinimapMarker>();
    marker.Icon = Icon;
    marker.Colour = Colour;
    marker.IconSize = IconSize;
    marker.KeepInView = true;
    m_marker = engine::Ref<engine::MinimapMarker>(&marker);
    m_goal = goal->ref();
    // On the map this frame, not the next; a minimap off screen places it as it comes into sight.
    if (minimap->inSight()) minimap->refresh();
}

}  // namespace game

using game::MinimapGoal;
VELMORRA_REGISTER(MinimapGoal) {
    VELMORRA_FIELD(Icon);
    VELMORRA_FIELD(Colour);
    VELMORRA_FIELD(IconSize);
}

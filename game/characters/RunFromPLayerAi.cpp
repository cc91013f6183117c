/*
 * Sends a navigation agent round a looped list of points, holding it still until the player first
 * comes within range. onStart finds the agent, gives it a destination and stops it; onUpdate
 * releases it and asks GotoNextPoint for another point whenever the current leg is nearly done.
 * m_noRoute ties them together: an empty list or a full lap of refusals sets it, nothing here
 * clears it, and from then on no new point is requested.
 */
#include "game/characters/RunFromPLayerAi.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

namespace {
constexpr float kNextPointWithin = 0.5f;
}

void RunFromPLayerAi::onStart() {
    agent = getComponent<engine::NavMeshAgent>();
    if (!agent) {
        m_noAgent.warn(*this, "no NavMeshAgent on the character; it cannot run");
        return;
    }
    agent->Speed = MoveSpeed;
    if (points.empty()) {
        m_noRoute = true;
        engine::Log::warning(characters::where(*this) + ": no points to run to; it stays where it is");
    } else if (destPoint >= 0 && destPoint < static_cast<int>(points.size()) && points[static_cast<std::size_t>(destPoint)]) {
        agent->setDestination(points[static_cast<std::size_t>(destPoint)]->transform().position());
    }
    // The destination is given first and the agent held afterwards, so it already has somewhere to
    // go when onUpdate releases it.
    agent->setStopped(true);
}

void RunFromPLayerAi::setRun(bool value) {
    if (engine::Object* model = mainModel.get())
        if (engine::Animator* animator = characters::animatorOf(*model)) animator->setBool("run", value);
}

void RunFromPLayerAi::GotoNextPoint() {
    if (points.empty() || !agent || m_noRoute) return;
    const std::size_t count = points.size();
    // destPoint can be set from outside, so an index off either end restarts the lap at 0.
    if (destPoint < 0 || destPoint >= static_cast<int>(count)) destPoint = 0;
    engine::Object* point = points[static_cast<std::size_t>(destPoint)].get();
    // Moved on before the attempt, so an unset or refused point is passed over by the next call.
    // With 3 points the index runs 0, 1, 2 and back to 0.
    destPoint = (destPoint + 1) % static_cast<int>(count);
    // Failures while the agent is switched off are not counted; otherwise a short spell disabled
    // could use up the lap and end the route for good.
    if ((point && agent->setDestination(point->transform().position())) || !agent->isActiveAndEnabled()) {
        m_refusedInARow = 0;
        return;
    }
    // A whole lap of points it cannot run to: it stops, rather than running on the spot.
    if (++m_refusedInARow >= count) {
        m_noRoute = true;
        engine::Log::warning(characters::where(*this) + ": none of its points can be run to; it stays where it is");
    }
}

void RunFromPLayerAi::onUpdate() {
    engine::Object* player = Player.get();
    if (!player) {
        // The run flag is cleared only on the first frame without her, and not at all if Player
        // was never set.
        if (Player.everSet() && !m_rested) setRun(false);
        m_rested = Player.everSet();
        return;
    }
    m_rested = false;
    if (!agent) return;
    const float d = characters::distanceBetween(object(), *player);
    const float detect = static_cast<float>(DetectDistance);
    // At exactly DetectDistance both tests hold, so the flag is cleared here and the block below
    // has the last word.
    if (d >= detect) setRun(false);
    if (d <= detect) {
        if (d > static_cast<float>(MinDist) && !m_noRoute) {
            agent->setStopped(false);
            setRun(true);
        } else {
            setRun(false);
        }
    }
    // A pending path is waited for, so a point just requested is not passed over before its way is
    // known.
    if (!agent->pathPending() && agent->remainingDistance() < kNextPointWithin) GotoNextPoint();
}

}  // namespace game

using game::RunFromPLayerAi;
VELMORRA_REGISTER(RunFromPLayerAi) {
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(mainModel);
    VELMORRA_FIELD(DetectDistance);
    VELMORRA_FIELD(MoveSpeed);
    VELMORRA_FIELD(MinDist);
    VELMORRA_FIELD(points);
    VELMORRA_FIELD(destPoint);
    VELMORRA_FIELD(agent);
    VELMORRA_METHOD(GotoNextPoint);
}

/*
 * onStart looks up the components on the walker and starts trail(), a routine that places the
 * walker, switches it on and calls layPrint() at a steady interval until NavMeshMove reports it
 * close enough. NavObj must be set before onStart runs, and FootPrint before the first print is
 * laid.
 */
#include "game/player/FootPrint_Instan.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/player/NavMeshMove.h"

namespace game {

namespace {
constexpr float kFirstPrintDelay = 0.2f;
// At NavMeshMove's default speed of 3.5 the prints lie about 3.5 * 0.3 = 1.05 units apart.
constexpr float kPrintInterval = 0.3f;
}  // namespace

void FootPrint_Instan::onStart() {
    GM = world().findComponent<GameManager>();
    agent = NavObj->getComponent<NavMeshMove>();
    MeshAgent = NavObj->getComponent<engine::NavMeshAgent>();
    startRoutine(trail());
}

engine::Routine FootPrint_Instan::trail() {
    // The walker sets off from wherever the player stands now; it is placed
    // before its agent joins the mesh, so the agent starts there too.
    NavObj->transform().setPosition(GM->Player->transform().position());
    agent->setEnabled(true);
    MeshAgent->setEnabled(true);
    co_await engine::waitSeconds(kFirstPrintDelay);
    for (;;) {
        // Laid before the distance is tested, so even a walker that starts at its destination
        // leaves one print.
        layPrint();
        co_await engine::waitSeconds(kPrintInterval);
        if (agent->distance <= agent->StoppingDistance) break;
    }
    world().destroy(*NavObj);
}

void FootPrint_Instan::layPrint() {
    const engine::Transform& walker = NavObj->transform();
    // The copy hangs under this object, not under the walker, so it outlasts the walker's
    // destruction.
    engine::Object* print = world().clone(*FootPrint, &object());
    print->transform().setPosition(walker.position() + glm::vec3(0.0f, heightAdjustment, 0.0f));
    print->transform().setRotation(walker.rotation());
    // Switched on only once it is in place, which also lets the copied print itself be inactive.
    print->setActive(true);
    clone = print->ref();
    ++m_prints;
}

}  // namespace game

using game::FootPrint_Instan;
VELMORRA_REGISTER(FootPrint_Instan) {
    type.field("NavObj", &FootPrint_Instan::NavObj);
    type.field("FootPrint", &FootPrint_Instan::FootPrint);
    type.field("agent", &FootPrint_Instan::agent);
    type.field("MeshAgent", &FootPrint_Instan::MeshAgent);
    type.field("clone", &FootPrint_Instan::clone);
    type.field("heightAdjustment", &FootPrint_Instan::heightAdjustment);
    type.field("GM", &FootPrint_Instan::GM);
}

/*
 * onStart creates the level's trail template under this object, lines it up with this object and
 * gives it a scale that cancels the parent's. It then hands the trail's first two children to
 * FootPrint_Instan and enables that component, which runs the trail from there on.
 * GameManager::Instance must already be set.
 */
#include "game/player/FootStepController.h"

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/player/FootPrint_Instan.h"

namespace game {

namespace {
// The child's local scale that keeps its own world size under a scaled parent.
glm::vec3 keepWorldScale(const glm::vec3& own, const glm::vec3& parentLossy) {
    glm::vec3 out = own;
    // A template scale of 1 under a parent scaled by 2 becomes 0.5, so 1 in the world. An axis
    // where the parent's scale is 0 keeps its own value, which avoids dividing by zero.
    for (int i = 0; i < 3; ++i)
        if (parentLossy[i] != 0.0f) out[i] = own[i] / parentLossy[i];
    return out;
}
}  // namespace

void FootStepController::onStart() {
    const engine::TemplateAsset& trailTemplate = GameManager::Instance->FootPrints_prefab;
    if (trailTemplate.empty()) {
        engine::Log::warning("FootStepController on \"" + object().path() +
                             "\": the level controller has no FootPrints_prefab, so no trail");
        return;
    }
    engine::Object* trail = world().instantiate(trailTemplate.path, &object());
    if (!trail) return;  // the instantiation logged why
    engine::Transform& t = trail->transform();
    const glm::vec3 authoredScale = t.localScale();
    t.setPosition(transform().position());
    t.setRotation(transform().rotation());
    t.setLocalScale(keepWorldScale(authoredScale, transform().lossyScale()));

    auto* prints = trail->getComponent<FootPrint_Instan>();
    if (!prints) {
        engine::Log::warning("FootStepController on \"" + object().path() + "\": the trail template \"" +
                             trailTemplate.path + "\" has no FootPrint_Instan");
        return;
    }
    // Child i of the trail, or an empty reference when there is none.
    auto childObject = [&](std::size_t i) -> engine::ObjectRef {
        engine::Transform* c = t.child(i);
        return c ? c->object().ref() : engine::ObjectRef();
    };
    // Both references go in before the component is enabled, because its onStart uses NavObj
    // straight away.
    prints->NavObj = childObject(1);
    prints->FootPrint = childObject(0);
    prints->setEnabled(true);
}

}  // namespace game

using game::FootStepController;
VELMORRA_REGISTER(FootStepController) {}

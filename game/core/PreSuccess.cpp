/*
 * A step before the success popup: Later hides this object and opens Successpopup, and
 * DoubleReward adds 200 to the stored score before doing the same. On the last level onCreate
 * redirects Successpopup by mode, so the controller's ID and ModeID must be set by then.
 */
#include "game/core/PreSuccess.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/GameManager.h"
#include "game/core/LevelCatalogue.h"

namespace game {

engine::Ref<PreSuccess> PreSuccess::Instance;

void PreSuccess::onCreate() {
    Instance = this;
    Win = true;
    GameManager* gm = GameManager::Instance.get();
    // Before level 14, or without a controller, Successpopup keeps its field value.
    if (!gm || gm->ID != kLastLevel) return;
    if (gm->ModeID == kPoliceMode) Successpopup = &gm->ModecompletePopup->object();
    else if (gm->ModeID == kFamilyMode) Successpopup = &gm->FinalPopup->object();
}

void PreSuccess::Later() {
    object().setActive(false);
    Successpopup->setActive(true);
}

void PreSuccess::DoubleReward() {
    auto& store = world().settings();
    store.setInt(Score_pref, store.getInt(Score_pref) + 200);
    // Read back after the write so that both labels show the stored total: 300 becomes 500.
    const std::string total = std::to_string(store.getInt(Score_pref));
    GameManager::Instance->totalscoresuccess->setText(total);
    TotalScore->setText(total);
    Later();
}

}  // namespace game

using game::PreSuccess;
VELMORRA_REGISTER(PreSuccess) {
    VELMORRA_FIELD(Successpopup);
    VELMORRA_FIELD(TotalScore);
    VELMORRA_FIELD(Score_pref);
    VELMORRA_FIELD(Win);
    VELMORRA_METHOD(Later);
    VELMORRA_METHOD(DoubleReward);
}

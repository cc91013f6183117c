/*
 * Runs a star rating popup from the first pick to closing. A pick stores Rating, lights the
 * matching stars and enables the submit button; submitting swaps the star panel for the feedback
 * panel and writes "Rated" to the settings. Both ways out meet in close(), which hands control to
 * the level controller's Completepopup().
 */
#include "game/frontend/RateUs.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/GameManager.h"

namespace game {

namespace {
// More stars than this and the player is sent on to the store page.
constexpr int kStoreFrom = 3;
}  // namespace

void RateUs::onStart() {
    Submit_Btn->setInteractable(false);
    setStarsLit(0);
    if (Autofill) {
        PickStar(kStarCount);
        // Has to follow PickStar, which stops the pulse as its last step; in the other order the
        // prefilled fifth star would stay still.
        setHintPulsing(true);
    }
}

void RateUs::PickStar(int value) {
    // The star buttons pass 1 to 5; anything else is a mis-bound button, and
    // the nearest real choice is what the player meant.
    if (value < 1 || value > kStarCount) {
        // For example, 0 becomes 1 and 9 becomes 5, so Rating stays within 1 to 5 after any pick.
        const int nearest = std::clamp(value, 1, kStarCount);
        engine::Log::warning("RateUs on \"" + object().path() + "\": PickStar(" + std::to_string(value) +
                             ") is not a star; taken as " + std::to_string(nearest));
        value = nearest;
    }
    Submit_Btn->setInteractable(true);
    Rating = value;
    setStarsLit(value);
    setHintPulsing(false);
}

void RateUs::SubmitRating() {
    // Ratings 4 and 5 go to the store; 3 and below see only the feedback panel. "Rated" is stored
    // in either case, even when no controller was found.
    if (Rating > kStoreFrom) {
        if (GameManager* level = levelController()) level->RateUs();
        else engine::Log::warning("RateUs on \"" + object().path() + "\": no level controller to open the store page");
    }
    star_Panel->setActive(false);
    feedback_Panel->setActive(true);
    world().settings().setInt("Rated", 1);
}

void RateUs::Later() { close(); }

void RateUs::RatingDone() { close(); }

void RateUs::close() {
    object().setActive(false);
    if (GameManager* level = GameManager::Instance.get()) level->Completepopup();
    else engine::Log::warning("RateUs on \"" + object().path() + "\": no level controller to show the success box");
}

GameManager* RateUs::levelController() const {
    // The controller set in the scene wins; the shared instance is used only when GM is empty.
    if (GameManager* level = GM.get()) return level;
    return GameManager::Instance.get();
}

// Also switches stars off: a count of 3 activates indices 0 to 2 and deactivates the rest, and 0
// clears the whole row.
void RateUs::setStarsLit(int count) {
    // Stars past the end of a short list are simply not there to light.
    for (std::size_t i = 0; i < Stars.size(); ++i)
        if (engine::Object* star = Stars[i].get()) star->setActive(static_cast<int>(i) < count);
}

void RateUs::setHintPulsing(bool pulsing) {
    // The pulse needs the fifth entry, index 4; a shorter list goes without it.
    if (Stars.size() < static_cast<std::size_t>(kStarCount)) return;
    engine::Object* fifth = Stars[kStarCount - 1].get();
    if (!fifth) return;
    if (auto* animator = fifth->getComponent<engine::Animator>()) animator->setEnabled(pulsing);
}

}  // namespace game

using game::RateUs;
VELMORRA_REGISTER(RateUs) {
    type.field("Submit_Btn", &RateUs::Submit_Btn);
    type.field("Stars", &RateUs::Stars);
    type.field("Rating", &RateUs::Rating);
    type.field("star_Panel", &RateUs::star_Panel);
    type.field("feedback_Panel", &RateUs::feedback_Panel);
    type.field("Autofill", &RateUs::Autofill);
    type.field("GM", &RateUs::GM);
    type.method("PickStar", &RateUs::PickStar);
    type.method("Later", &RateUs::Later);
    type.method("SubmitRating", &RateUs::SubmitRating);
    type.method("RatingDone", &RateUs::RatingDone);
}

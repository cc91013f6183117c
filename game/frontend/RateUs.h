#pragma once
// The five-star rating popup shown after some completed levels. Picking
// stars lights them and enables submit; submitting thanks the player,
// records that the game was rated so the popup is not offered again, and
// for more than three stars goes on to the store page through the level
// controller. "Later" and "done" close it and go on to the success box.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace game {

class GameManager;

class RateUs : public engine::Component {
public:
    engine::Ref<engine::Button> Submit_Btn;
    std::vector<engine::ObjectRef> Stars;  // the lit star images, star 1 first; the fifth pulses
    int Rating = 0;
    engine::ObjectRef star_Panel;
    engine::ObjectRef feedback_Panel;
    bool Autofill = false;
    engine::Ref<GameManager> GM;

    static constexpr int kStarCount = 5;

    void onStart() override;

    void PickStar(int value);
    void Later();
    void SubmitRating();
    void RatingDone();

private:
    void setStarsLit(int count);
    void setHintPulsing(bool pulsing);
    GameManager* levelController() const;
    void close();
};

}  // namespace game

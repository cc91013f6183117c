#pragma once
// The cash machine: at the machine the action button opens its panel; the
// player types a code of up to four digits on the keypad, types or picks an
// amount and presses withdraw. The success screen shows for 3 s, then the
// panel closes, the level's objects change and the next marker lights up.
// Any code and any amount are accepted, as long as there is one.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/core/ActionButtonOffer.h"

namespace game {

class AtmSystem : public engine::Component {
public:
    engine::ObjectRef NextParticle;
    engine::ObjectRef Player;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    engine::Ref<engine::Button> ActionButton;
    engine::Ref<engine::Image> ATMPanel;
    engine::Ref<engine::Image> SuccessfulWidthraw;
    engine::Ref<engine::InputField> CodeField;
    engine::Ref<engine::InputField> MoneyField;
    engine::ObjectRef atmtext;
    engine::Ref<engine::Image> arrow;
    engine::ObjectRef Withdraw_btn;

    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void AtmTask();
    void ButtonCode(int num);
    void ClearButton();
    void CancleButton();
    void ButtonMoneyCode(int num);
    void ClearMoneyButton();
    void CancleMoneyButton();
    void EnterFastcash(int num);
    void WithDrawEnterButton();

    // The most digits an amount holds when its field sets no limit of its own.
    static constexpr std::size_t kAmountDigits = 6;
    static constexpr std::size_t kCodeDigits = 4;

private:
    engine::Routine successSequence();
    std::size_t amountLimit() const;
    void hint(const std::string& message);

    ActionButtonOffer m_offer;
    bool m_withdrawing = false;
};

}  // namespace game

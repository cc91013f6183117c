/*
 * Drives a cash machine panel from trigger to payout. Entering the trigger offers AtmTask on the
 * action button, which opens the panel; the keypad methods then edit CodeField and MoneyField, and
 * these texts are the sole record of what was typed. WithDrawEnterButton checks that both are
 * filled and starts successSequence, which ends by destroying the machine's object. m_withdrawing
 * is never reset, so the sequence starts once.
 */
#include "game/tasks/police/AtmSystem.h"

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"

namespace game {

namespace {

constexpr float kSuccessSeconds = 3.0f;

void setAll(const std::vector<engine::ObjectRef>& objects, bool active) {
    for (const auto& o : objects) o->setActive(active);
}

// pop_back on an empty string is undefined behaviour, so an empty text is returned as it is.
std::string withoutLast(std::string text) {
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace

void AtmSystem::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player")) return;
    Player = other.object;
    // She takes on the machine's own rotation, so how the machine is turned in the scene decides
    // which way she faces.
    Player->transform().setRotation(transform().rotation());
    // Without a button the machine cannot be opened.
    m_offer.offer(*this, ActionButton, &AtmSystem::AtmTask);
}

void AtmSystem::onTriggerExit(const engine::Contact& other) {
    if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::Unbind);
}

void AtmSystem::AtmTask() {
    if (ActionButton) ActionButton->object().setActive(false);
    ATMPanel->object().setActive(true);
    GameManager::Instance->HideGameGUI();
}

void AtmSystem::ButtonCode(int num) {
    GameManager::Instance->ButtonClickSound();
    // The length is tested before the digit is added, so keys must pass 0 to 9: "123" and 4 give
    // "1234", and a fifth press adds nothing.
    if (CodeField->text().size() < kCodeDigits) CodeField->setText(CodeField->text() + std::to_string(num));
    if (CodeField->text().size() == kCodeDigits) arrow->object().setActive(true);
    Withdraw_btn->setActive(true);
}

void AtmSystem::ClearButton() { CodeField->setText(withoutLast(CodeField->text())); }

// The code screen's cancel key leaves the code as it is.
void AtmSystem::CancleButton() {}

std::size_t AtmSystem::amountLimit() const {
    // Zero or less means no limit is set; testing the sign first keeps a negative value from
    // becoming a huge size_t.
    return MoneyField->CharacterLimit > 0 ? static_cast<std::size_t>(MoneyField->CharacterLimit) : kAmountDigits;
}

void AtmSystem::ButtonMoneyCode(int num) {
    GameManager::Instance->ButtonClickSound();
    // The amount stops growing where its field ends.
    const std::string longer = MoneyField->text() + std::to_string(num);
    if (longer.size() <= amountLimit()) MoneyField->setText(longer);
    Withdraw_btn->setActive(true);
}

void AtmSystem::ClearMoneyButton() { MoneyField->setText(withoutLast(MoneyField->text())); }

// Empties the field, where ClearMoneyButton takes off one digit.
void AtmSystem::CancleMoneyButton() { MoneyField->setText(""); }

void AtmSystem::EnterFastcash(int num) {
    MoneyField->setText("");
    // Keeps the leading digits up to the limit: with a limit of 6, 1234567 becomes 123456.
    MoneyField->setText(std::to_string(num).substr(0, amountLimit()));
    Withdraw_btn->setActive(true);
}

// The machine's prompt tells the player what is missing.
void AtmSystem::hint(const std::string& message) {
    if (!atmtext) return;
    atmtext->setActive(true);
    if (auto* label = atmtext->getComponentInChildren<engine::Text>(true)) label->setText(message);
}

void AtmSystem::WithDrawEnterButton() {
    if (m_withdrawing) return;
    if (CodeField->text().empty()) return hint("Enter your code");
    if (MoneyField->text().empty()) return hint("Enter an amount");
    // Set after the checks, so a missing code or amount leaves withdrawing open for another try.
    m_withdrawing = true;
    startRoutine(successSequence());
}

engine::Routine AtmSystem::successSequence() {
    atmtext->setActive(false);
    SuccessfulWidthraw->object().setActive(true);
    co_await engine::waitSeconds(kSuccessSeconds);
    ATMPanel->object().setActive(false);
    NextParticle->setActive(true);
    GameManager::Instance->ShowGameGUI();
    // On before off: an object in both lists ends up off.
    setAll(OnItems, true);
    setAll(OffItems, false);
    world().destroy(object());
}

}  // namespace game

using game::AtmSystem;
VELMORRA_REGISTER(AtmSystem) {
    VELMORRA_FIELD(NextParticle);
    VELMORRA_FIELD(Player);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(ActionButton);
    VELMORRA_FIELD(ATMPanel);
    VELMORRA_FIELD(SuccessfulWidthraw);
    VELMORRA_FIELD(CodeField);
    VELMORRA_FIELD(MoneyField);
    VELMORRA_FIELD(atmtext);
    VELMORRA_FIELD(arrow);
    VELMORRA_FIELD(Withdraw_btn);
    VELMORRA_METHOD(AtmTask);
    VELMORRA_METHOD(ButtonCode);
    VELMORRA_METHOD(ClearButton);
    VELMORRA_METHOD(CancleButton);
    VELMORRA_METHOD(ButtonMoneyCode);
    VELMORRA_METHOD(ClearMoneyButton);
    VELMORRA_METHOD(CancleMoneyButton);
    VELMORRA_METHOD(EnterFastcash);
    VELMORRA_METHOD(WithDrawEnterButton);
}

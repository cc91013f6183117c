/*
 * Tracks which click listeners this offer put on which button, so that it can avoid doubling them
 * and later remove just its own. Each offer first brings that list up to date with the button,
 * then applies the binding mode.
 */
#include "game/core/ActionButtonOffer.h"

#include "engine/core/Object.h"

namespace game {

bool ActionButtonOffer::offer(const engine::Component& owner, const engine::Ref<engine::Button>& button,
                              std::function<void()> task, OnOffer how) {
    engine::Button* target = button.get();
    if (!target) return false;
    target->object().setActive(true);
    // A different button since the last offer: the old one keeps what it had.
    if (!(m_boundTo == button)) {
        m_bindings.clear();
        m_boundTo = button;
    }
    // Someone may have cleared the button's listeners since (another task's offer).
    std::erase_if(m_bindings, [&](auto id) { return !target->OnClick.hasListener(id); });
    if (how == OnOffer::ClearThenBind) {
        target->OnClick.removeAllListeners();
        m_bindings.clear();
    }
    // The list was just pruned, so an entry left in it is a live listener and a second one would
    // run the task twice per press.
    if (how == OnOffer::BindOnce && !m_bindings.empty()) return true;
    m_bindings.push_back(target->OnClick.addListener(owner, std::move(task)));
    return true;
}

void ActionButtonOffer::withdraw(const engine::Ref<engine::Button>& button, OnWithdraw how) {
    engine::Button* target = button.get();
    if (!target) return;
    target->object().setActive(false);
    switch (how) {
        case OnWithdraw::KeepBindings:
            // Returns before the list is cleared, so a later BindOnce offer still finds its
            // listener and adds none.
            return;
        case OnWithdraw::ClearBindings:
            target->OnClick.removeAllListeners();
            break;
        case OnWithdraw::Unbind:
            if (m_boundTo == button)
                for (auto id : m_bindings) target->OnClick.removeListener(id);
            break;
    }
    if (m_boundTo == button) m_bindings.clear();
}

}  // namespace game

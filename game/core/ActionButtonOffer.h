#pragma once
// The action button of a task component: shown and bound to the task while
// the player stands in the component's volume, hidden when the player leaves.
// The binding is made on behalf of the component, so an error in the task is
// reported as the component's and a destroyed component is never called.
//
//   ActionButtonOffer m_offer;
//   void onTriggerEnter(const Contact& other) {
//       if (!other.compareTag("Player")) return;
//       if (!m_offer.offer(*this, ActionButton, &Washing::StartTask)) StartTask();  // no button: at once
//   }
//   void onTriggerExit(const Contact& other) {
//       if (other.compareTag("Player")) m_offer.withdraw(ActionButton, OnWithdraw::ClearBindings);
//   }

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace game {

// How an offer binds the click.
enum class OnOffer {
    BindOnce,       // one binding per stay: coming back does not add a second one
    BindAgain,      // one more binding on every entry (a press then runs the task once per binding)
    ClearThenBind,  // drop the button's code listeners first, then bind
};

// What leaving the volume does to the click's bindings.
enum class OnWithdraw {
    Unbind,         // remove this component's binding, keep others'
    KeepBindings,   // the bindings stay
    ClearBindings,  // drop every code listener of the button
};

class ActionButtonOffer {
public:
    // Activates the button's object and binds its click to `task`. False (and
    // nothing done) when `button` is unset: the caller starts its task itself.
    bool offer(const engine::Component& owner, const engine::Ref<engine::Button>& button, std::function<void()> task,
               OnOffer how = OnOffer::BindOnce);
    template <class C>
    bool offer(C& owner, const engine::Ref<engine::Button>& button, void (C::*task)(), OnOffer how = OnOffer::BindOnce) {
        engine::Ref<C> self = &owner;
        return offer(owner, button, [self, task] { ((*self).*task)(); }, how);
    }

    // Deactivates the button's object and treats the bindings as `how` says; nothing when `button` is unset.
    void withdraw(const engine::Ref<engine::Button>& button, OnWithdraw how = OnWithdraw::Unbind);

    // This offer's bindings still on the button.
    std::size_t bindings() const { return m_bindings.size(); }

private:
    engine::Ref<engine::Button> m_boundTo;
    std::vector<engine::UiEvent<>::ListenerId> m_bindings;
};

}  // namespace game

#pragma once
// A service callback bound to the component it answers. A service otherwise
// gives a callback to whichever component's hook happened to be running when
// it was asked (the main menu calling a placement, say); the ad manager's
// loads must not be dropped because that caller's scene was left before the
// answer came, so the ad code always names itself as the owner.

#include <utility>

#include "engine/core/Component.h"
#include "engine/services/ServiceCallback.h"

namespace game {

template <class... Args, class F>
engine::services::Callback<Args...> ownedBy(const engine::Component* owner, F&& fn) {
    engine::services::Callback<Args...> callback(std::forward<F>(fn));
    callback.setOwner(owner);
    return callback;
}

}  // namespace game

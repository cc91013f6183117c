#pragma once
// A marker component scenes carry; it has no behaviour of its own.

#include "engine/core/Component.h"

namespace game {

class playAnim : public engine::Component {};

}  // namespace game

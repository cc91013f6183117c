#pragma once
// Small helpers the family tasks share: an item of a list the scene must
// fill to a given length, hiding an optional button, and putting the
// marker's look away once its task has started.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"

namespace game::family {

// Entry `index` of a list the scene fills; a list too short is a missing reference named by its index.
inline engine::Object& item(const std::vector<engine::ObjectRef>& list, std::size_t index) {
    if (index >= list.size())
        throw engine::MissingReference(&list, "item " + std::to_string(index) + " of a list of " +
                                                  std::to_string(list.size()) + " that needs at least " +
                                                  std::to_string(index + 1));
    return *list[index];
}

inline void hideButton(const engine::Ref<engine::Button>& button) {
    if (button) button->object().setActive(false);
}

// Children 0 and 1 are the marker's visuals.
inline void hideMarkerLook(engine::Object& marker) {
    for (std::size_t child = 0; child < 2; ++child) marker.requireChild(child).setActive(false);
}

}  // namespace game::family

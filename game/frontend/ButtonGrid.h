#pragma once
// Lays out the active children of an interface element in rows: the first
// child at the top left, `Columns` to a row, each cell `CellSize` apart by
// `Spacing`, the whole grid centred in the element. The level selection
// screen puts the button copies it makes under one of these.

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace game {

class ButtonGrid : public engine::Component {
public:
    int Columns = 5;
    glm::vec2 CellSize{220.0f, 220.0f};
    glm::vec2 Spacing{40.0f, 40.0f};

    void onLateUpdate() override;
    // Places the children now (the screen calls it after building a list).
    void arrange();
};

}  // namespace game

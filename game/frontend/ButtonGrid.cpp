/*
 * Recomputes the whole grid on every late update, so a child that is switched on, switched off or
 * destroyed makes the others close up or move over without any notification.
 */
#include "game/frontend/ButtonGrid.h"

#include <algorithm>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace game {

void ButtonGrid::onLateUpdate() { arrange(); }

void ButtonGrid::arrange() {
    std::vector<engine::RectTransform*> cells;
    for (engine::Transform* child : transform().children()) {
        engine::Object& o = child->object();
        if (!o.activeSelf() || o.isDestroyed()) continue;
        if (auto* rect = o.getComponent<engine::RectTransform>()) cells.push_back(rect);
    }
    if (cells.empty()) return;
    // At least one column, since the row count divides by it.
    const int columns = std::max(1, Columns);
    const int count = static_cast<int>(cells.size());
    // Rounds up: 12 cells in 5 columns give 16 / 5 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    const int used = std::min(columns, count);
    const glm::vec2 pitch = CellSize + Spacing;
    // Centre of the top left cell. Those 12 cells at a pitch of 260 start at (-520, 260), and cell
    // 7, in column 2 of row 1, lands on (0, 0).
    const glm::vec2 first{-(used - 1) * pitch.x / 2.0f, (rows - 1) * pitch.y / 2.0f};
    for (int i = 0; i < count; ++i) {
        engine::RectTransform* rect = cells[static_cast<std::size_t>(i)];
        rect->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->setSizeDelta(CellSize);
        rect->setAnchoredPosition(first + glm::vec2{(i % columns) * pitch.x, -(i / columns) * pitch.y});
    }
}

}  // namespace game

using game::ButtonGrid;
VELMORRA_REGISTER(ButtonGrid) {
    type.field("Columns", &ButtonGrid::Columns);
    type.field("CellSize", &ButtonGrid::CellSize);
    type.field("Spacing", &ButtonGrid::Spacing);
}

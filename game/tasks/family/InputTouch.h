#pragma once
// A draggable item of the drag-and-drop game: pressed, it becomes the item
// the finger drags; meeting its own slot (tagged "Player"), it fills the slot
// with its picture and is gone; let go elsewhere, it goes back.

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace game {

class InputTouch : public engine::Component {
public:
    engine::ObjectRef endpoint;
    engine::ObjectRef DropPoint;
    bool washing = false;

    void onStart() override;
    void onCollisionEnter2D(const engine::Collision2D& other) override;

    void SelectBook();
    void setposition();

private:
    bool isOwnSlot(const engine::Object& slot) const;
    glm::vec3 startposition{0.0f};
    bool m_placed = false;
};

}  // namespace game

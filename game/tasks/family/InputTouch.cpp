/*
 * Handles one draggable item and shares its drag state with bookmanager. SelectBook names this
 * item as the one to drag, and setposition puts it back where onStart found it. A collision with a
 * slot that isOwnSlot accepts copies the picture over, updates the manager and destroys the item.
 */
#include "game/tasks/family/InputTouch.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/tasks/family/bookmanager.h"

namespace game {

void InputTouch::onStart() { startposition = transform().position(); }

void InputTouch::SelectBook() {
    bookmanager& manager = *bookmanager::Instance;
    // While a drag is under way the current item stays selected, so touching a second one can't
    // take over.
    if (!manager.dragging) manager.book = &object();
}

void InputTouch::setposition() { transform().setPosition(startposition); }

// An item's slot is the one its target highlight belongs to: the highlight itself, its parent or its child.
bool InputTouch::isOwnSlot(const engine::Object& slot) const {
    const engine::Object* highlight = endpoint.get();
    if (!highlight) return true;
    if (highlight == &slot) return true;
    const engine::Transform* highlightParent = highlight->transform().parent();
    const engine::Transform* slotParent = slot.transform().parent();
    return (highlightParent && &highlightParent->object() == &slot) || (slotParent && &slotParent->object() == highlight);
}

void InputTouch::onCollisionEnter2D(const engine::Collision2D& other) {
    // m_placed keeps another contact from counting the same item twice before its removal takes
    // effect.
    if (!other.compareTag("Player") || m_placed || isDestroyed()) return;
    engine::Object& slot = *other.object;
    // Another item's slot does not take this one; let go, it goes back to where it lay.
    if (!isOwnSlot(slot)) return;
    m_placed = true;
    slot.require<engine::Image>().setSprite(require<engine::Image>().sprite());
    // A filled slot stops colliding, so no later item can overwrite its picture.
    other.collider->setEnabled(false);
    if (auto* animator = slot.getComponent<engine::Animator>()) animator->setBool("placed", true);
    bookmanager& manager = *bookmanager::Instance;
    manager.remaining_Books();
    manager.dragging = false;
    // The manager's reference is dropped before the item is destroyed, but only if it points to
    // this item; another selection is left alone.
    if (manager.book == &object()) manager.book = {};
    if (manager.DropSound) GameManager::Instance->Playsound(manager.DropSound);
    // DropPoint is used only when washing is set, so other items can leave it empty.
    if (washing) DropPoint->setActive(false);
    if (endpoint) endpoint->setActive(false);
    world().destroy(object());
}

}  // namespace game

using game::InputTouch;
VELMORRA_REGISTER(InputTouch) {
    VELMORRA_FIELD(endpoint);
    VELMORRA_FIELD(DropPoint);
    VELMORRA_FIELD(washing);
    VELMORRA_METHOD(SelectBook);
    VELMORRA_METHOD(setposition);
}

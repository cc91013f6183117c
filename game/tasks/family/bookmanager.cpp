/*
 * Drags one item at a time with a single finger and counts the placed ones. onUpdate moves the
 * object in book and, on release, has its InputTouch put it back; book is only read here, so it
 * must be set before a drag can move anything. Each placement is reported through remaining_Books,
 * which either counts it or picks the ending: immediate completion, or the wash button followed by
 * wash and success.
 */
#include "game/tasks/family/bookmanager.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/core/LevelCompletion.h"
#include "game/tasks/family/InputTouch.h"

namespace game {

// One shared reference for the whole program; the manager created last takes it over.
engine::Ref<bookmanager> bookmanager::Instance;

namespace {
constexpr float kWashSeconds = 3.0f;
}

void bookmanager::onCreate() { Instance = this; }

// Lowered by one because remaining_Books compares before it counts. With 5 items the total becomes
// 4: four calls raise Counter to 4, and the fifth finds them equal and finishes.
void bookmanager::onStart() { --totalBooks; }

void bookmanager::showHighlights(InputTouch& item, bool shown) const {
    item.endpoint->setActive(shown);
    // The drop point is shown and hidden only in the washing variant, so other levels can leave it
    // unset.
    if (washing) item.DropPoint->setActive(shown);
}

void bookmanager::onUpdate() {
    const auto& touches = world().input().touches();
    // One finger drags; with a second on the screen nothing moves and nothing is put back.
    if (touches.size() != 1 || !book) return;
    const engine::Touch& touch = touches[0];
    auto& item = book->require<InputTouch>();
    switch (touch.phase) {
        case engine::TouchPhase::Moved:
            // The touch position is used unconverted, with z at 0, so the items must lie in a
            // space that matches touch coordinates.
            book->transform().setPosition({touch.position.x, touch.position.y, 0.0f});
            dragging = true;
            showHighlights(item, true);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            // A drag that ends off the screen or outside the window comes as a cancel: back it goes too.
            dragging = false;
            showHighlights(item, false);
            item.setposition();
            break;
        // A touch that has only begun changes nothing; the item follows once the finger moves.
        default:
            break;
    }
}

void bookmanager::remaining_Books() {
    if (m_finished) return;
    if (Counter == totalBooks) {
        // Set before either ending, so further calls can neither complete the level again nor add
        // a second listener to the wash button.
        m_finished = true;
        if (No_success_on_numbbers) {
            Wash_btn->setActive(true);
            engine::Ref<bookmanager> self = this;
            Wash_btn->require<engine::Button>().OnClick.addListener(*this, [self] { self->wash(); });
        } else {
            // The objects are swapped at once here; in the washing variant that waits for success,
            // after the effects have played.
            ItemChange();
            completeLevel(*this);
            engine::Log::info("Complete");
        }
        return;
    }
    ++Counter;
    engine::Log::info(std::to_string(Counter));
}

void bookmanager::ItemChange() {
    for (const auto& o : OnItems) o->setActive(true);
    for (const auto& o : OffItems) o->setActive(false);
}

void bookmanager::wash() {
    // Hidden first, so a second press cannot book success twice.
    Wash_btn->setActive(false);
    for (const auto* effect : {&effect1, &effect2}) {
        (*effect)->setActive(true);
        (*effect)->require<engine::Animator>().setEnabled(true);
    }
    invoke("success", kWashSeconds);
}

void bookmanager::success() {
    ItemChange();
    completeLevel(*this);
}

}  // namespace game

using game::bookmanager;
VELMORRA_REGISTER(bookmanager) {
    VELMORRA_FIELD(book);
    VELMORRA_FIELD(dragging);
    VELMORRA_FIELD(totalBooks);
    VELMORRA_FIELD(OnItems);
    VELMORRA_FIELD(OffItems);
    VELMORRA_FIELD(washing);
    VELMORRA_FIELD(DropSound);
    VELMORRA_FIELD(No_success_on_numbbers);
    VELMORRA_FIELD(Wash_btn);
    VELMORRA_FIELD(effect1);
    VELMORRA_FIELD(effect2);
    VELMORRA_METHOD(remaining_Books);
    VELMORRA_METHOD(ItemChange);
    VELMORRA_METHOD(wash);
    VELMORRA_METHOD(success);
}

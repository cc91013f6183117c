/*
 * Decides each frame which car button is offered, then places the get-in one on screen. The update
 * step reads the state of CarInteraction and the level controller, shows or hides both buttons and
 * turns a key press into a click on the offered one. The late update step projects the door and
 * her figure into the units of the button's parent, lets a static box solver choose a centre, and
 * converts that to an anchored position. The scene's own position is recorded once as the
 * fallback.
 */
#include "game/vehicles/CarDoorButtons.h"

#include <algorithm>
#include <optional>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"
#include "game/core/ExecutionOrder.h"
#include "game/core/GameManager.h"
#include "game/vehicles/CarInteraction.h"

namespace game {

namespace {
CarDoorButtons::Box grown(CarDoorButtons::Box b, float by) {
    b.min -= glm::vec2(by);
    b.max += glm::vec2(by);
    return b;
}

void show(const engine::Ref<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.get(); b && b->object().activeSelf() != shown) b->object().setActive(shown);
}
}  // namespace

void CarDoorButtons::onUpdate() {
    GameManager* gm = GM ? GM.get() : GameManager::Instance.get();
    if (!gm) return;
    auto* interaction = gm->object().getComponent<CarInteraction>();
    if (!interaction) return;
    engine::Object* car = interaction->usableCar();
    engine::Object* player = gm->Player.get();

    bool offerIn = false;
    // The entering test matters because CarEnter hides the button itself: without it this update
    // would show it again during the fade.
    if (car && player && !interaction->driving() && !interaction->entering() && player->activeInHierarchy() &&
        gm->Joystick && gm->Joystick->activeInHierarchy()) {
        // Height is left out: a car 3 m away along x and 2 m along z is 3.6 m off and in reach at
        // the default 4, whatever the slope between them.
        const glm::vec3 gap = car->transform().position() - player->transform().position();
        offerIn = glm::length(glm::vec2(gap.x, gap.z)) <= EntryDistance;
    }
    // Not while a shot, a popup or the level's end has the game's buttons down.
    bool offerOut = false;
    if (car && interaction->driving() && gm->DrivingCanvas && gm->DrivingCanvas->enabled() && gm->ButonsCanvas &&
        gm->ButonsCanvas->object().activeInHierarchy()) {
        const auto* body = car->getComponent<engine::Rigidbody>();
        offerOut = !body || glm::length(body->velocity()) <= ExitSpeed;
    }
    show(gm->CarIn, offerIn);
    show(gm->CarOut, offerOut);

    const engine::Input& in = world().input();
    if (!in.keyDown(Key) && !in.keyDown(PadButton)) return;
    // Driving rules out the first offer and is required by the second, so at most one of them is
    // true.
    if (offerIn) gm->CarIn->click();
    else if (offerOut) gm->CarOut->click();
}

// Works on centres: start at the door, step sideways off her, climb over the other boxes, then
// clamp to the canvas. With a button 100 wide, a gap of 24, her box from x 0 to 80 and the door at
// x 60, the door counts as right of her middle at 40, so an overlapping button moves to x 104 + 50
// = 154.
glm::vec2 CarDoorButtons::besideDoor(glm::vec2 door, glm::vec2 size, const Box& her, const std::vector<Box>& clear,
                                     const Box& canvas, float gap) {
    const glm::vec2 half = size * 0.5f;
    const auto at = [&](glm::vec2 c) { return Box{c - half, c + half}; };
    const Box herRoom = grown(her, gap);
    const bool herSize = her.max.x > her.min.x && her.max.y > her.min.y;
    // To the side of her that the door is on: the button then stands between her and the door's far end.
    bool doorRight = door.x >= (her.min.x + her.max.x) * 0.5f;
    glm::vec2 c = door;
    const auto offHer = [&] {
        if (herSize && at(c).overlaps(herRoom)) c.x = doorRight ? herRoom.max.x + half.x : herRoom.min.x - half.x;
    };
    offHer();
    // Up off the other buttons; clearing one can meet another above it, or her head.
    for (int pass = 0; pass < 4; ++pass) {
        // Each push only raises the button, so it cannot bounce between two boxes; four passes
        // bound the work, and one without a push ends it early.
        bool moved = false;
        for (const Box& b : clear) {
            const Box room = grown(b, gap);
            if (at(c).overlaps(room)) {
                c.y = room.max.y + half.y;
                moved = true;
            }
        }
        offHer();
        if (!moved) break;
    }
    const glm::vec2 lo = canvas.min + half + glm::vec2(gap);
    // On a canvas too small for the button and its gaps the upper limit would fall below the lower
    // one; raising it keeps the clamp range valid.
    const glm::vec2 hi = glm::max(canvas.max - half - glm::vec2(gap), lo);
    c = glm::clamp(c, lo, hi);
    if (herSize && at(c).overlaps(herRoom)) {
        // She stands at the screen's edge on the door's side: the other side of her has the room.
        doorRight = !doorRight;
        offHer();
        c = glm::clamp(c, lo, hi);
    }
    return c;
}

void CarDoorButtons::onLateUpdate() { placeBesideDoor(); }

void CarDoorButtons::placeBesideDoor() {
    GameManager* gm = GM ? GM.get() : GameManager::Instance.get();
    engine::Button* button = gm ? gm->CarIn.get() : nullptr;
    auto* rect = button ? button->getComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    // Must run before the first move below, and ahead of the activity test so that a hidden button
    // is recorded too.
    if (!m_sceneKept) {
        m_scenePlace = rect->AnchoredPosition;
        m_sceneKept = true;
    }
    if (!button->object().activeInHierarchy()) return;
    const auto backToScene = [&] {
        if (rect->AnchoredPosition != m_scenePlace) rect->setAnchoredPosition(m_scenePlace);
    };
    engine::Object* door = Door.get();
    engine::Object* player = gm->Player.get();
    engine::Camera* camera = engine::Camera::active(world());
    engine::UiSystem* ui = engine::UiSystem::of(world());
    engine::Transform* parentTransform = button->object().transform().parent();
    if (!door || !player || !camera || !ui || !parentTransform) return backToScene();
    engine::Object& parent = parentTransform->object();
    const glm::vec2 screen = ui->screenSize();
    // Screen points into the parent's own units, where the button's anchored position lives.
    bool behind = false;
    const auto local = [&](const glm::vec3& worldPoint) {
        const glm::vec3 seen = camera->worldToScreenPoint(worldPoint, screen);
        if (seen.z <= camera->NearClip) behind = true;
        return engine::ui::screenToLocal(parent, glm::vec2(seen)).value_or(glm::vec2(0.0f));
    };
    glm::vec2 doorAt = local(door->transform().position());
    // The projection helper only ever raises this shared flag, so the door's result is saved and
    // the flag reset before her corners are tested.
    const bool doorBehind = behind;
    behind = false;

    // Her figure: feet to head, a shoulder's width either side as the camera sees it.
    Box her;
    const glm::vec3 feet = player->transform().position();
    const glm::vec3 side = camera->transform().right() * 0.35f;
    const glm::vec3 corners[] = {feet - side, feet + side, feet + glm::vec3(0, 1.85f, 0) - side,
                                 feet + glm::vec3(0, 1.85f, 0) + side};
    her.min = her.max = local(corners[0]);
    for (const glm::vec3& p : corners) {
        const glm::vec2 q = local(p);
        her.min = glm::min(her.min, q);
        her.max = glm::max(her.max, q);
    }
    // One corner behind the near plane spoils the whole box; an empty one makes besideDoor skip
    // stepping around her.
    if (behind) her = Box{};
    // The door behind the camera (she stands between it and a close camera): beside her instead.
    if (doorBehind) {
        if (behind) return backToScene();
        // Her right edge is never left of her middle, so besideDoor picks her right side.
        doorAt = glm::vec2(her.max.x, (her.min.y + her.max.y) * 0.5f);
    }

    m_clear.clear();
    const auto boxOf = [&](engine::Object& element) -> std::optional<Box> {
        const auto shown = ui->screenRect(element);
        if (!shown) return std::nullopt;
        const auto a = engine::ui::screenToLocal(parent, shown->min);
        const auto b = engine::ui::screenToLocal(parent, shown->max);
        if (!a || !b) return std::nullopt;
        return Box{glm::min(*a, *b), glm::max(*a, *b)};
    };
    for (const auto& keep : KeepClearOf)
        if (engine::RectTransform* other = keep.get(); other && other != rect && other->object().activeInHierarchy())
            if (const auto box = boxOf(other->object())) m_clear.push_back(*box);
    const engine::LocalRect parentRect = engine::ui::lastRectOf(parent);
    const glm::vec2 size = rect->lastRect().size();

    const glm::vec2 centre = besideDoor(doorAt, size, her, m_clear, parentRect, Gap);
    // From centre to pivot: a button 100 wide with pivot 0 and centre 200 gives 150. The anchor
    // reference is then subtracted, because the anchored position is measured from it.
    const glm::vec2 pivotAt = centre - size * (glm::vec2(0.5f) - rect->Pivot);
    const glm::vec2 placed = pivotAt - engine::ui::anchorReference(*rect, parentRect);
    if (glm::length(placed - rect->AnchoredPosition) > 0.01f) rect->setAnchoredPosition(placed);
}

}  // namespace game

using game::CarDoorButtons;
VELMORRA_REGISTER(CarDoorButtons) {
    VELMORRA_FIELD(GM);
    VELMORRA_FIELD(EntryDistance);
    VELMORRA_FIELD(ExitSpeed);
    VELMORRA_FIELD(Key);
    VELMORRA_FIELD(PadButton);
    VELMORRA_FIELD(Door);
    VELMORRA_FIELD(KeepClearOf);
    VELMORRA_FIELD(Gap);
    // placeBesideDoor projects through the active camera, so this has to run once the cameras have
    // moved; earlier, the button would trail the view.
    type.order(game::order::kAfterCameras);
}

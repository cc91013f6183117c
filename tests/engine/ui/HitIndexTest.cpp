// The hit test answers from an index of the laid-out interface. Changes that
// do not move anything (a group letting the pointer through, a picture no
// longer a target, an object switched off) count at once; moves through the
// setters count at once; a moved tree is indexed again at the next layout.

#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace {

using uitest::UiWorld;

TEST(UiHitIndex, FollowsWhatChangesBetweenTwoHitTests) {
    UiWorld w;
    engine::Object& canvas = w.canvas("Canvas");
    engine::Object& back = w.imageElement(canvas, "Back", {0, 0}, {600, 400});
    engine::Object& panel = w.element(canvas, "Panel", {0, 0}, {300, 200});
    engine::Object& front = w.imageElement(panel, "Front", {0, 0}, {200, 100});
    w.step();
    const glm::vec2 middle = w.centre(front);
    // On Back, beside the panel: 220 canvas units to the right.
    const glm::vec2 beside = middle + glm::vec2(220.0f * w.ui().canvasScaleOf(front), 0.0f);

    struct Case {
        const char* name;
        std::function<void()> change;
        engine::Object* atMiddle;
        engine::Object* beside;
    };
    auto* image = front.getComponent<engine::Image>();
    const Case cases[] = {
        {"as laid out", [] {}, &front, &back},
        {"front not a target", [&] { image->PointerTarget = false; }, &back, &back},
        {"a target again", [&] { image->PointerTarget = true; }, &front, &back},
        {"a group letting it through",
         [&] { panel.addComponent<engine::CanvasGroup>().BlocksPointer = false; }, &back, &back},
        {"the group blocking again", [&] { panel.getComponent<engine::CanvasGroup>()->BlocksPointer = true; }, &front, &back},
        {"front switched off", [&] { front.setActive(false); }, &back, &back},
        {"front on again, then w.step", [&] { front.setActive(true); w.step(); }, &front, &back},
        {"front moved beside by its setter",
         [&] { front.getComponent<engine::RectTransform>()->setAnchoredPosition({220, 0}); }, &back, &front},
        {"a mask on the panel clips it", [&] { panel.addComponent<engine::RectMask>(); w.step(); }, &back, &back},
        {"front back in the middle, next frame",
         [&] {
             front.getComponent<engine::RectTransform>()->AnchoredPosition = {0, 0};
             w.step();
         },
         &front, &back},
        {"back switched off", [&] { back.setActive(false); }, &front, nullptr},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(w.ui().hitTest(middle).target, c.atMiddle) << c.name;
        EXPECT_EQ(w.ui().hitTest(beside).target, c.beside) << c.name;
        // The answer a press would get agrees.
        const auto reach = w.ui().checkReach(front);
        EXPECT_EQ(reach.reach == engine::UiSystem::Reach::Reachable, c.atMiddle == &front || c.beside == &front) << c.name;
    }
}

}  // namespace

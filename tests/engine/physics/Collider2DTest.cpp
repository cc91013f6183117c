// Interface rectangles: a begin-collision event, once, when two of them start to overlap.

#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "engine/physics/BoxCollider2D.h"

using namespace physics_test;
using engine::BoxCollider2D;
using engine::Object;
using engine::World;

namespace {

// The object's name doubles as its probe's label, so an event that "item" receives about "slot" is
// journalled as "item:rect:slot". The world owns the object; the returned reference is good only
// while that world lives.
Object& makeRect(World& world, const std::string& name, glm::vec2 at, glm::vec2 size) {
    Object& o = world.createObject(name);
    o.transform().setPosition({at, 0});
    o.addComponent<BoxCollider2D>().Size = size;
    probe(o, name);
    return o;
}

void run(World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.step(kFrame);
}

// The half widths are 40 and 50, so the two overlap while their centres are less than 90 apart. In
// 20 px steps from 100 that is x = 420 (80 away) to x = 580, with 400 and 600 both 100 away and
// clear.
TEST(PhysicsRects, ADraggedItemMeetingItsSlotCollidesOnce) {
    journal().clear();
    World world;
    Object& slot = makeRect(world, "slot", {500, 300}, {100, 100});
    slot.setTag("Player");
    Object& item = makeRect(world, "item", {100, 300}, {80, 80});
    // Dragged across the slot and beyond in 20 px steps.
    for (int x = 100; x <= 900; x += 20) {
        item.transform().setPosition({float(x), 300, 0});
        // Two frames at each stop keep the pair overlapping for 18 frames in a row, so a count of
        // 1 shows that the event is not sent again while the overlap lasts.
        run(world, 2);
    }
    EXPECT_EQ(countOf("item:rect:slot"), 1);
    EXPECT_EQ(countOf("slot:rect:item"), 1);
    // The probe keeps the whole event, which lets the test look past the journal text: the tag and
    // collider belong to the other object, while own is the receiver's collider.
    const auto& seen = item.getComponent<PhysicsProbe>()->rects;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, "Player");
    EXPECT_EQ(seen[0].collider.get(), slot.getComponent<BoxCollider2D>());
    EXPECT_EQ(seen[0].own.get(), item.getComponent<BoxCollider2D>());
}

struct RectCase {
    const char* name;
    glm::vec2 position;
    float degrees;  // the item's turn about the view axis
    bool collides;
};

class PhysicsRectCases : public ::testing::TestWithParam<RectCase> {};

// Each case places a 100 by 20 bar near a 100 by 100 slot at the origin and lets three frames
// pass. The turn is set before the first step, so the pair is never seen unturned.
TEST_P(PhysicsRectCases, OverlapDecidesTheEvent) {
    journal().clear();
    World world;
    makeRect(world, "slot", {0, 0}, {100, 100});
    Object& item = makeRect(world, "item", GetParam().position, {100, 20});
    item.transform().setRotation(engine::Transform::eulerToQuat({0, 0, GetParam().degrees}));
    run(world, 3);
    EXPECT_EQ(countOf("item:rect:slot"), GetParam().collides ? 1 : 0);
}

// Unturned, the reach is 50 + 50 = 100 across and 50 + 10 = 60 up. A distance of exactly 100 must
// not count, and 80 up is clear. Turned 90 degrees the bar reaches 50 up, so 95 is within 100. At
// 45 degrees its bounds extend about 42.4, which leaves them at 52.6, just outside the slot's edge
// at 50.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsRectCases,
                         ::testing::Values(RectCase{"Overlapping", {60, 0}, 0.0f, true},
                                           RectCase{"EdgesTouching", {100, 0}, 0.0f, false},
                                           RectCase{"Apart", {0, 80}, 0.0f, false},
                                           // A long thin bar turned 90 degrees reaches down into the slot.
                                           RectCase{"TurnedIntoReach", {0, 95}, 90.0f, true},
                                           RectCase{"TurnedCornerMisses", {95, 95}, 45.0f, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(PhysicsRects, DisabledRectanglesDoNotCollideAndCanStartAgain) {
    journal().clear();
    World world;
    Object& slot = makeRect(world, "slot", {0, 0}, {100, 100});
    makeRect(world, "item", {10, 10}, {50, 50});
    // Disabled before the first step, so the overlap is there from the start but must go
    // unreported.
    slot.getComponent<BoxCollider2D>()->setEnabled(false);
    run(world, 3);
    EXPECT_EQ(countOf("item:rect:slot"), 0);
    slot.getComponent<BoxCollider2D>()->setEnabled(true);
    run(world, 3);
    EXPECT_EQ(countOf("item:rect:slot"), 1) << "enabled while overlapping: the collision begins";
    // The journal is not cleared in between, so the final count of 2 is the earlier event plus one
    // new one. Neither rectangle moves; only the slot's active state changes.
    slot.setActive(false);
    run(world, 3);
    slot.setActive(true);
    run(world, 3);
    EXPECT_EQ(countOf("item:rect:slot"), 2) << "back from inactive, it begins again";
}

TEST(PhysicsRects, ADegenerateSizeTouchesNothing) {
    journal().clear();
    World world;
    makeRect(world, "slot", {0, 0}, {100, 100});
    // The item sits at the slot's centre with no width, so position alone would place it inside.
    // The zero size has to rule it out.
    Object& item = makeRect(world, "item", {0, 0}, {0, 50});
    run(world, 3);
    EXPECT_EQ(countOf("item:rect:slot"), 0);
    // The size is written straight to the field, with no other call, and the following steps must
    // pick it up.
    item.getComponent<BoxCollider2D>()->Size = {50, 50};
    run(world, 3);
    EXPECT_EQ(countOf("item:rect:slot"), 1);
}

}  // namespace

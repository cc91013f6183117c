// Input names resolved once to ids read the same as the names, including
// before any source has written them and after later writes.

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace {

// Writes by name and reads both ways in each frame, so an id that went stale or reported a
// different press or release shows up beside the name's answer.
TEST(InputIds, ReadWhatTheNamesRead) {
    engine::Input input;
    // Taken before anything was written: the slot exists and reads as untouched.
    const engine::InputAxisId horizontal = input.axisId("Horizontal");
    const engine::InputButtonId sprint = input.buttonId("Sprint");
    EXPECT_EQ(input.axis(horizontal), 0.0f);
    EXPECT_FALSE(input.button(sprint));
    EXPECT_FALSE(input.buttonDown(sprint));

    struct Frame {
        float axis;
        bool held;
    };
    // Pressed, held, released and pressed again, so buttonDown and buttonUp are each compared when
    // true and when false. The axis repeats a value, goes past -1 and returns to zero.
    const Frame frames[] = {{0.5f, true}, {0.5f, true}, {-2.0f, false}, {0.0f, true}};
    std::uint64_t frame = 0;
    for (const Frame& f : frames) {
        // Comes before the frame's writes, because down and up are judged against the state the
        // previous frame ended with.
        input.beginFrame(++frame);
        input.setAxis("Horizontal", f.axis);
        input.setButton("Sprint", f.held);
        // Many more names written after the ids were taken: the ids keep pointing at their own.
        for (int i = 0; i < 64; ++i) input.setAxis("Extra" + std::to_string(i), 0.1f);
        EXPECT_EQ(input.axis(horizontal), input.axis("Horizontal")) << "frame " << frame;
        EXPECT_EQ(input.button(sprint), input.button("Sprint")) << "frame " << frame;
        EXPECT_EQ(input.buttonDown(sprint), input.buttonDown("Sprint")) << "frame " << frame;
        EXPECT_EQ(input.buttonUp(sprint), input.buttonUp("Sprint")) << "frame " << frame;
    }
    EXPECT_EQ(input.axis(horizontal), 0.0f);
    // The third frame released the button and the fourth holds it, which counts as a new press.
    EXPECT_TRUE(input.buttonDown(sprint)) << "held again on the last frame";
}

// Ids from one input are tried on another that was never given those names, and default-made ids
// on an input that has values. Both must read as untouched, not as somebody else's slot.
TEST(InputIds, AnUnsetIdOrOneOfAnotherInputReadsNothing) {
    engine::Input a, b;
    a.setAxis("Vertical", 1.0f);
    a.setButton("Jump", true);
    const engine::InputAxisId fromA = a.axisId("Vertical");
    const engine::InputButtonId jumpA = a.buttonId("Jump");
    EXPECT_EQ(a.axis(fromA), 1.0f);
    EXPECT_EQ(b.axis(fromA), 0.0f);
    EXPECT_FALSE(b.button(jumpA));
    EXPECT_EQ(a.axis(engine::InputAxisId{}), 0.0f);
    EXPECT_FALSE(a.button(engine::InputButtonId{}));
}

TEST(ObjectPaths, PathIntoGivesThePathAndReusesTheString) {
    engine::World world;
    engine::Object& root = world.createObject("Levels");
    engine::Object& level = world.createObject("Police Level 6", &root);
    engine::Object& marker = world.createObject("Marker 1", &level);
    // An empty name still adds its separator, which is why the last expected path ends in a slash.
    engine::Object& unnamed = world.createObject("", &marker);
    const std::pair<engine::Object*, const char*> cases[] = {
        {&root, "Levels"},
        {&level, "Levels/Police Level 6"},
        {&marker, "Levels/Police Level 6/Marker 1"},
        {&unnamed, "Levels/Police Level 6/Marker 1/"},
    };
    // Longer than the longest expected path, so text left over from the old content would show.
    // The same string then serves all the cases, each of which must replace the path before it.
    std::string kept = "something much longer than any of the paths above, to be overwritten";
    for (const auto& [object, expected] : cases) {
        object->pathInto(kept);
        EXPECT_EQ(kept, expected);
        EXPECT_EQ(object->path(), expected);
    }
}

}  // namespace

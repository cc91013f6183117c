#pragma once
// A world with scripted touches and helpers to build small interface trees
// in code, for the interface and kit tests. Frames are 1/60 s.

#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

constexpr double kFrame = 1.0 / 60.0;

struct UiWorld {
    engine::World world;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();

    UiWorld() { world.addInputSource(input); }

    engine::UiSystem& ui() { return *engine::UiSystem::of(world); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }

    engine::Object& canvas(const std::string& name, int sortOrder = 0) {
        engine::Object& o = world.createObject(name);
        auto& c = o.addComponent<engine::Canvas>();
        c.SortOrder = sortOrder;
        return o;
    }

    // An element with a rect transform; anchors and pivot at the centre unless given.
    engine::Object& element(engine::Object& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                            glm::vec2 anchorMin = {0.5f, 0.5f}, glm::vec2 anchorMax = {0.5f, 0.5f},
                            glm::vec2 pivot = {0.5f, 0.5f}) {
        engine::Object& o = world.createObject(name, &parent);
        auto& rt = o.addComponent<engine::RectTransform>();
        rt.AnchorMin = anchorMin;
        rt.AnchorMax = anchorMax;
        rt.Pivot = pivot;
        rt.AnchoredPosition = position;
        rt.SizeDelta = size;
        return o;
    }

    engine::Object& imageElement(engine::Object& parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
        engine::Object& o = element(parent, name, position, size);
        o.addComponent<engine::Image>();
        return o;
    }

    // An image with a button whose clicks are counted in `clicks`.
    engine::Object& button(engine::Object& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                           std::shared_ptr<int> clicks) {
        engine::Object& o = imageElement(parent, name, position, size);
        o.addComponent<engine::Button>().OnClick.addListener([clicks] { ++*clicks; });
        return o;
    }

    glm::vec2 centre(engine::Object& o) {
        const auto rect = ui().screenRect(o);
        EXPECT_TRUE(rect.has_value()) << o.path() << " has no screen rectangle";
        return rect ? rect->centre() : glm::vec2(-1.0f);
    }

    // A finger down and up at a point, a frame each.
    void tap(glm::vec2 point, int id = 1) {
        input->beginTouch(id, point);
        step();
        input->endTouch(id, point);
        step();
    }
    void tap(engine::Object& o, int id = 1) { tap(centre(o), id); }
};

// Names the cases of a table by their `name` member.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& tp) const {
        return tp.param.name;
    }
};

inline void expectNear(glm::vec2 actual, glm::vec2 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " (x)";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " (y)";
}

}  // namespace uitest

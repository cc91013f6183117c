#pragma once
// A world for the front-end tests: the frontend fixture root, a canvas to
// put interface elements on, scripted input and 1/60 s frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/kits/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace fronttest {

constexpr double kFrame = 1.0 / 60.0;

inline std::string fixtureRoot() { return std::string(VELMORRA_TEST_FIXTURES) + "/frontend"; }

class FrontWorld : public ::testing::Test {
protected:
    FrontWorld() : m_scope(log) {
        world.assets().addRootFront(fixtureRoot());
        world.addInputSource(input);
    }

    engine::Object& canvas() {
        if (!m_canvas) {
            m_canvas = &world.createObject("Canvas");
            m_canvas->addComponent<engine::Canvas>();
        }
        return *m_canvas;
    }
    // An image element on the canvas, inactive so that a test chooses when it first appears.
    engine::Object& hiddenElement(const std::string& name, glm::vec2 anchored = {0, 0}) {
        engine::Object& o = world.createObject(name, &canvas());
        o.setActive(false);
        auto& rect = o.addComponent<engine::RectTransform>();
        rect.AnchoredPosition = anchored;
        rect.SizeDelta = {200, 100};
        o.addComponent<engine::Image>();
        return o;
    }
    engine::TweenSystem& tweens() { return *engine::TweenSystem::of(world); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }

    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::World world;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();

private:
    engine::ScopedLogSink m_scope;
    engine::Object* m_canvas = nullptr;
};

}  // namespace fronttest

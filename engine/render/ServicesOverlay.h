#pragma once
// What the local ad networks and the consent facility put on the screen, as
// the window shows it: banners at their rectangles and full-screen ads over
// everything, each clearly marked as a test creative, full-screen ones with
// a close button; a pending consent or privacy-options form as an in-game
// dialog with its two choices. A press on any of these is the player's
// answer (close, click, consent, decline) and never reaches the game below.
//
// The layout is plain data, so tests check where things are and what a
// press does without a window.

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/UiLayout.h"

namespace engine {
class World;
}

namespace engine::render {

class QuadBatch;
class UiRenderer;

struct OverlayElement {
    enum class Kind { AdCreative, CloseButton, Dialog, DialogButton, Shade };
    Kind kind = Kind::AdCreative;
    ScreenRect rect;
    std::string title;
    std::string body;
    std::function<void()> press;  // empty: presses are swallowed and do nothing
};

class ServicesOverlay {
public:
    explicit ServicesOverlay(World& world) : m_world(world) {}

    // Bottom first; the last element under a point takes a press there.
    std::vector<OverlayElement> layout(glm::vec2 screen) const;
    // A press at a screen point (pixels, bottom left origin): true when the overlay took it.
    bool press(glm::vec2 point, glm::vec2 screen);
    // Whether anything is on the screen that takes presses.
    bool active(glm::vec2 screen) const { return !layout(screen).empty(); }
    void draw(QuadBatch& batch, UiRenderer& ui, glm::vec2 screen) const;

private:
    World& m_world;
};

}  // namespace engine::render

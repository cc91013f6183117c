/*
 * Keeps a pointer at the screen's edge, turned towards the next marker while that marker is out of
 * view. Each late update picks the marker, projects it to the screen and either hides the pointer
 * or passes the marker's offset from the centre to edgePlace. The resulting point and angle place
 * the pointer, its arrow and the distance label. Whenever a needed part is missing, hide() also
 * clears the target.
 */
#include "game/hud/MarkerPointer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapController.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/hud/NextMarker.h"

namespace game {

// Takes an offset from the centre and half the rectangle's size, and returns the edge point and
// the angle, counted anticlockwise from the right. Offset (200, 50) with half (400, 300) gives
// reaches 2 and 6; the smaller wins, so the point is (400, 100) at about 14 degrees.
MarkerPointer::Edge MarkerPointer::edgePlace(glm::vec2 offset, glm::vec2 half) {
    // An offset of almost no length has no direction, so it is taken as straight down. This also
    // leaves at least one axis long enough for the divisions below.
    if (glm::dot(offset, offset) < 1e-8f) offset = {0.0f, -1.0f};
    // A margin wider than half the screen would make this negative and throw the point to the
    // opposite side.
    half = glm::max(half, glm::vec2(0.0f));
    // Stretch the offset until it first meets a side of the rectangle.
    float reach = std::numeric_limits<float>::max();
    if (std::abs(offset.x) > 1e-6f) reach = std::min(reach, half.x / std::abs(offset.x));
    if (std::abs(offset.y) > 1e-6f) reach = std::min(reach, half.y / std::abs(offset.y));
    return {offset * reach, glm::degrees(std::atan2(offset.y, offset.x))};
}

bool MarkerPointer::shown() const {
    const engine::RectTransform* pointer = Pointer.get();
    return pointer && pointer->object().activeSelf();
}

void MarkerPointer::hide() {
    m_target = {};
    if (engine::RectTransform* pointer = Pointer.get(); pointer && pointer->object().activeSelf())
        pointer->object().setActive(false);
}

void MarkerPointer::onDisable() { hide(); }

void MarkerPointer::onLateUpdate() {
    engine::RectTransform* pointer = Pointer.get();
    engine::Camera* camera = engine::Camera::active(world());
    engine::UiSystem* ui = engine::UiSystem::of(world());
    if (!pointer || !camera || !ui) return hide();
    // An empty list allows any active camera; otherwise the active one must be listed.
    if (!Cameras.empty() &&
        std::none_of(Cameras.begin(), Cameras.end(), [&](const auto& c) { return c.get() == camera; }))
        return hide();

    // Distances are measured from the minimap's target when there is one, otherwise from the
    // camera.
    glm::vec3 from = camera->transform().position();
    if (engine::MinimapController* minimap = Follow.get())
        if (engine::Object* followed = minimap->target().get()) from = followed->transform().position();
    engine::Object* marker = nextMarker(world(), from);
    if (!marker) return hide();

    const glm::vec3 aim = marker->transform().position() + glm::vec3(0.0f, Height, 0.0f);
    const glm::vec2 screen = ui->screenSize();
    const glm::vec3 seen = camera->worldToScreenPoint(aim, screen);
    // The depth test is needed because a point behind the camera can also project inside the
    // screen's bounds.
    if (seen.z > 0.0f && seen.x >= 0.0f && seen.x <= screen.x && seen.y >= 0.0f && seen.y <= screen.y) return hide();

    glm::vec2 offset = glm::vec2(seen) - screen * 0.5f;
    if (seen.z < camera->NearClip) {
        // Behind the camera (or beside it) the projection turns over. Its mirror image in front of
        // the camera lies the same way to the side and up or down: point where that one lies.
        const glm::vec3 eye = camera->transform().position();
        const glm::vec3 ahead = camera->transform().forward();
        glm::vec3 apart = aim - eye;
        // Adding twice the negative depth mirrors the point to the front, and NearClip keeps it
        // past the near plane. At depth -10 with a near clip of 0.3 it adds 20.3 and ends at 10.3;
        // a point already in front moves only by 0.3.
        apart += ahead * (std::max(-2.0f * glm::dot(apart, ahead), 0.0f) + camera->NearClip);
        offset = glm::vec2(camera->worldToScreenPoint(eye + apart, screen)) - screen * 0.5f;
    }
    const float scale = std::max(ui->canvasScaleOf(object()), 1e-6f);
    // The half size is turned from pixels into canvas units: a width of 1920 at scale 2 gives 480,
    // less Margin. The offset can stay in pixels, since edgePlace uses only its direction.
    const Edge edge = edgePlace(offset, screen / (2.0f * scale) - glm::vec2(Margin));

    m_target = marker->ref();
    m_place = edge.point;
    m_turn = edge.degrees;
    if (!pointer->object().activeSelf()) pointer->object().setActive(true);
    pointer->setAnchoredPosition(edge.point);
    if (engine::RectTransform* arrow = Arrow.get())
        arrow->transform().setLocalRotation(
            glm::angleAxis(glm::radians(edge.degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
    if (engine::Text* distance = Distance.get()) {
        // The label sits on the pointer's inner side, towards the screen's centre, so it never runs off the edge.
        if (auto* label = distance->getComponent<engine::RectTransform>())
            label->setAnchoredPosition(-glm::vec2(std::cos(glm::radians(edge.degrees)), std::sin(glm::radians(edge.degrees))) *
                                       LabelGap);
        const glm::vec3 at = marker->transform().position();
        // Height is left out: a marker 3 across, 4 along and 50 up reads "5 m".
        const int metres = static_cast<int>(std::lround(glm::length(glm::vec2(at.x - from.x, at.z - from.z))));
        // The text is rebuilt only when the rounded number changes or the label is still empty.
        if (metres != m_shownMetres || distance->text().empty()) {
            m_shownMetres = metres;
            distance->setText(std::to_string(metres) + " m");
        }
    }
}

}  // namespace game

using game::MarkerPointer;
VELMORRA_REGISTER(MarkerPointer) {
    VELMORRA_FIELD(Pointer);
    VELMORRA_FIELD(Arrow);
    VELMORRA_FIELD(Distance);
    VELMORRA_FIELD(Follow);
    VELMORRA_FIELD(Cameras);
    VELMORRA_FIELD(Margin);
    VELMORRA_FIELD(Height);
    VELMORRA_FIELD(LabelGap);
}

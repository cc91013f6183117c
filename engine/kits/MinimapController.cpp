/*
 * Draws the minimap by moving things under a fixed panel: each late update, if the panel is in
 * sight, refresh() places the map image and then one icon per shown marker. Both go through
 * panelPoint(), which scales a world position, takes it relative to the target and turns it by
 * mapTurn(), so image and icons stay aligned. The markers come from MinimapSystem, and m_icons
 * remembers which icon belongs to which marker between refreshes.
 */
#include "engine/kits/MinimapController.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/MinimapSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// Counter-clockwise with +X right and +Y up: (1, 0) turned by 90 degrees becomes (0, 1).
glm::vec2 turned(glm::vec2 v, float degrees) {
    const float a = glm::radians(degrees);
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A point pulled in from outside the rectangle (shrunk by `inset` on every
// side) onto its border, along the line from the rectangle's centre.
glm::vec2 keptInside(glm::vec2 point, const LocalRect& rect, glm::vec2 inset) {
    const glm::vec2 centre = rect.centre();
    // An inset wider than the rectangle would make this negative; held at zero, the point
    // collapses to the centre on that axis.
    const glm::vec2 half = glm::max(rect.size() * 0.5f - inset, glm::vec2(0.0f));
    const glm::vec2 d = point - centre;
    // Both axes are scaled by the smaller ratio, which keeps the direction. With half (50, 30) and
    // d (100, 30), reach is 0.5 and the point lands at (50, 15) from the centre. A point already
    // inside keeps reach 1 and is unchanged.
    float reach = 1.0f;
    if (std::abs(d.x) > half.x) reach = std::min(reach, half.x / std::abs(d.x));
    if (std::abs(d.y) > half.y) reach = std::min(reach, half.y / std::abs(d.y));
    return centre + d * reach;
}
}  // namespace

float MinimapController::mapTurn() const {
    const Object* target = Target.get();
    if (!Rotate || !target) return 0.0f;
    // A target facing world +X has f = (1, 0, 0), which gives a turn of 90 degrees.
    const glm::vec3 f = target->transform().forward();
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) return 0.0f;  // looking straight up or down
    // Heading measured from world +Z towards +X; turning the map by it brings the heading to the top.
    return glm::degrees(std::atan2(f.x, f.z));
}

glm::vec2 MinimapController::panelPoint(const glm::vec3& world) const {
    const auto onMap = [&](const glm::vec3& p) { return (glm::vec2(p.x, p.z) - WorldOrigin) * UnitsPerMetre; };
    const Object* target = Target.get();
    // Without a target this is the map place of WorldOrigin itself, so the map centres there.
    const glm::vec2 followed = target ? onMap(target->transform().position()) : glm::vec2(0.0f);
    const glm::vec2 centre = ui::lastRectOf(object()).centre();
    // The turn applies to the offset from the target, so the target stays at the centre. At 2
    // units per metre, a point 5 m ahead of a target facing +X is offset by (10, 0) and turned by
    // 90 degrees to (0, 10), straight above the centre.
    return centre + turned(onMap(world) - followed, mapTurn());
}

// Null both for a marker with no entry and for one whose icon object has gone.
Object* MinimapController::iconOf(const MinimapMarker& marker) const {
    const Ref<MinimapMarker> ref(&marker);
    for (const auto& icon : m_icons)
        if (icon.marker == ref) return icon.icon.get();
    return nullptr;
}

Object& MinimapController::makeIcon(MinimapMarker& marker) {
    Object& icon = world().createObject("Minimap icon: " + marker.object().name(), &object());
    icon.addComponent<RectTransform>();
    icon.addComponent<Image>().PointerTarget = false;  // icons never take a tap meant for the panel
    m_icons.push_back({Ref<MinimapMarker>(&marker), icon.ref()});
    return icon;
}

void MinimapController::refresh() {
    RectTransform* panel = getComponent<RectTransform>();
    if (!panel) return;
    const LocalRect panelRect = panel->rect();  // lays out the chain down to the panel
    const float turn = mapTurn();
    const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat turning = glm::angleAxis(glm::radians(turn), glm::vec3(0.0f, 0.0f, 1.0f));

    if (RectTransform* map = Map.get()) {
        // The map image's pivot is WorldOrigin: put it where WorldOrigin shows on the panel.
        const glm::vec2 origin = panelPoint(glm::vec3(WorldOrigin.x, 0.0f, WorldOrigin.y));
        map->transform().setLocalRotation(turning);
        // The anchored position counts from the map's anchor reference, so that is taken off the
        // panel point.
        map->setAnchoredPosition(origin - ui::anchorReference(*map, panelRect));
    }

    // Icons of markers that are gone go with them; hidden ones wait.
    for (auto it = m_icons.begin(); it != m_icons.end();) {
        // Entries that pass have both handles live, which the loops below rely on when they use
        // icon.icon unchecked. An entry that lost only its icon is dropped too, and a shown marker
        // then gets a new one.
        if (it->marker && it->icon) {
            ++it;
            continue;
        }
        if (Object* icon = it->icon.get()) world().destroy(*icon);
        it = m_icons.erase(it);
    }
    std::vector<MinimapMarker*>& shown = m_shown;
    shown.clear();
    if (MinimapSystem* minimap = MinimapSystem::of(world())) minimap->markers(shown);
    for (auto& icon : m_icons) {
        MinimapMarker* marker = icon.marker.get();
        // A disabled marker still exists but has left the system's list, so its icon is hidden
        // here and kept for its return.
        const bool listed = std::find(shown.begin(), shown.end(), marker) != shown.end();
        if (!listed || !marker->isShown()) icon.icon->setActive(false);
    }
    for (MinimapMarker* marker : shown) {
        if (!marker->isShown()) continue;
        Object* icon = iconOf(*marker);
        // makeIcon appends to m_icons, which may reallocate; this loop walks shown, so its
        // iterators are unaffected.
        if (!icon) icon = &makeIcon(*marker);
        icon->setActive(true);
        auto* rect = icon->getComponent<RectTransform>();
        auto* image = icon->getComponent<Image>();
        if (!rect || !image) continue;
        rect->AnchorMin = rect->AnchorMax = panel->Pivot;  // anchored positions count from the panel's pivot
        rect->SizeDelta = marker->IconSize;
        icon->transform().setLocalRotation(upright);
        glm::vec2 at = panelPoint(marker->object().transform().position());
        // Insetting by half the icon keeps all of it on the panel, not just its middle: 12 units
        // for a 24-unit icon.
        if (marker->KeepInView) at = keptInside(at, panelRect, marker->IconSize * 0.5f);
        rect->setAnchoredPosition(at);
        if (image->sprite() != marker->Icon) image->setSprite(marker->Icon);
        image->Colour = marker->Colour;
    }
}

bool MinimapController::inSight() {
    UiSystem* ui = UiSystem::of(world());
    if (!ui) return true;
    const auto shown = ui->screenRect(object());
    if (!shown) return true;
    const glm::vec2 screen = ui->screenSize();
    // Strict comparisons: a panel that only touches a screen edge, such as one with max.x at 0,
    // counts as out of sight.
    return shown->max.x > 0.0f && shown->max.y > 0.0f && shown->min.x < screen.x && shown->min.y < screen.y;
}

void MinimapController::onLateUpdate() {
    if (inSight()) refresh();
}

VELMORRA_REGISTER(MinimapController) {
    type.field("Target", &MinimapController::Target);
    type.field("Map", &MinimapController::Map);
    type.field("WorldOrigin", &MinimapController::WorldOrigin);
    type.field("UnitsPerMetre", &MinimapController::UnitsPerMetre);
    type.field("Rotate", &MinimapController::Rotate);
}

}  // namespace engine

/*
 * Plays a footstep clip each time the object has covered another StepLength over the ground. Every
 * update adds the flat distance since the last position to a running total, and when a step falls
 * due, a search through the world's box renderers decides between the hard and soft clips. The
 * search runs only on those frames, not on every update.
 */
#include "engine/kits/FootstepSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"

namespace engine {

// The next update then only records the position, so ground covered while disabled does not count
// as walking.
void FootstepSounds::onEnable() {
    m_placed = false;
    m_travelled = 0.0f;
}

namespace {

// Every active, enabled box renderer in the tree, depth first, until `visit` says stop; no list is made.
template <class Visit>
bool anyBoxRenderer(const Object& object, Visit& visit) {
    // An inactive object ends its whole branch, children included.
    if (!object.activeInHierarchy()) return false;
    for (const auto& c : object.components()) {
        if (c->isDestroyed()) continue;
        auto* r = dynamic_cast<MeshRenderer*>(c.get());
        if (r && r->isActiveAndEnabled() && r->Mesh == PrimitiveMesh::Box && visit(*r)) return true;
    }
    for (const Transform* child : object.transform().children())
        if (anyBoxRenderer(child->object(), visit)) return true;
    return false;
}

}  // namespace

// A surface is hard when its material's path contains one of the HardSurfaces names; empty names
// are skipped, since they would match every path.
bool FootstepSounds::hardGroundAt(const glm::vec3& feet) {
    if (HardSurfaces.empty()) return false;
    auto hardUnderFeet = [&](MeshRenderer& r) {
        const auto material = r.sharedMaterial();
        if (!material) return false;
        bool hard = false;
        for (const std::string& name : HardSurfaces)
            if (!name.empty() && material->path().find(name) != std::string::npos) hard = true;
        if (!hard) return false;
        // In the box's own space it is the unit cube around its centre.
        const glm::vec3 local = glm::vec3(r.transform().worldToLocalMatrix() * glm::vec4(feet, 1.0f));
        if (std::abs(local.x) > 0.5f || std::abs(local.z) > 0.5f) return false;
        glm::vec3 min, max;
        r.worldBounds(min, max);
        // Height is tested in world units, so the tolerance does not grow with the box's scale: a
        // top at 1.0 accepts feet from 0.75 to 1.35.
        return feet.y >= max.y - 0.25f && feet.y <= max.y + 0.35f;
    };
    for (const Object* root : world().roots())
        if (anyBoxRenderer(*root, hardUnderFeet)) return true;
    return false;
}

void FootstepSounds::onUpdate() {
    const glm::vec3 now = transform().position();
    if (!m_placed) {
        m_last = now;
        m_placed = true;
        return;
    }
    const glm::vec2 moved(now.x - m_last.x, now.z - m_last.z);
    m_last = now;
    const float distance = glm::length(moved);
    // The last position is already updated, so a jump is dropped whole and not counted on the next
    // frame either.
    if (distance > TeleportDistance) return;
    m_travelled += distance;
    if (m_travelled < StepLength) return;
    // The remainder carries over to keep the rhythm even: with StepLength 2, a total of 2.3 gives
    // one step and leaves 0.3.
    m_travelled -= StepLength;
    const auto& clips = hardGroundAt(now) ? HardClips : SoftClips;
    // One counter serves both lists, so the clips keep rotating when the ground changes.
    ++m_steps;
    if (clips.empty()) return;
    if (auto* source = getComponent<AudioSource>())
        source->playOneShot(clips[static_cast<std::size_t>(m_steps) % clips.size()], Volume);
}

VELMORRA_REGISTER(FootstepSounds) {
    type.field("SoftClips", &FootstepSounds::SoftClips);
    type.field("HardClips", &FootstepSounds::HardClips);
    type.field("HardSurfaces", &FootstepSounds::HardSurfaces);
    type.field("StepLength", &FootstepSounds::StepLength);
    type.field("Volume", &FootstepSounds::Volume);
    type.field("TeleportDistance", &FootstepSounds::TeleportDistance);
}

}  // namespace engine

/*
 * Reads a clip's JSON file and samples the clip as a pose. readFile collects the values and the
 * errors first and builds a clip only if the reader reports no failure. sample works from the
 * normalised time and the clip's constants alone, so one clip can be shared by many objects at
 * different times. Root velocity and turn are only stored here; the caller applies them.
 */
#include "engine/anim/AnimationClip.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/AssetFiles.h"

namespace engine {

// Values of t outside 0 to 1 are clamped, which lets Animator::pose pass a raw fade ratio. Angles
// mix as plain numbers: halfway from 350 to 10 degrees is 180, not 0.
Pose Pose::blend(const Pose& a, const Pose& b, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    return {glm::mix(a.offset, b.offset, t), glm::mix(a.eulerDegrees, b.eulerDegrees, t)};
}

// m_name is built from m_path because path has already been moved from, so m_path must stay
// declared before m_name. A length that is not above 0 becomes 1, since callers divide by it.
AnimationClip::AnimationClip(std::string path, float length, bool loop, bool placeholder)
    : m_path(std::move(path)), m_name(nameOf(m_path)), m_length(length > 0.0f ? length : 1.0f), m_loop(loop),
      m_placeholder(placeholder) {}

std::string AnimationClip::nameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

Pose AnimationClip::sample(float normalizedTime) const {
    float t = normalizedTime;
    // Subtracting the floor wraps negative times too: 2.25 gives 0.25 and -0.25 gives 0.75.
    if (m_loop) t -= std::floor(t);
    else t = glm::clamp(t, 0.0f, 1.0f);
    const float phase = glm::two_pi<float>() * m_motion.cycles * t;
    Pose pose;
    // The bob starts at 0 and peaks half a cycle in: with bob 0.2 and one cycle, t = 0.25 gives
    // 0.1 and t = 0.5 gives 0.2.
    pose.offset.y = m_motion.bob * (0.5f - 0.5f * std::cos(phase));
    pose.eulerDegrees = {m_motion.lean, m_motion.turn * std::sin(phase), m_motion.sway * std::sin(phase)};
    return pose;
}

std::optional<AnimationClip> AnimationClip::readFile(const std::filesystem::path& file, std::string path,
                                                     const std::string& displayName, const AssetRegistry& assets,
                                                     std::vector<LoadError>& errors) {
    AssetFileReader reader(displayName, assets);
    float length = 1.0f;
    bool loop = true;
    Motion motion;
    glm::vec3 velocity(0.0f);
    float turn = 0.0f;
    if (auto doc = reader.parse(file)) {
        if (reader.expectObject(*doc, {"kind", "length", "loop", "motion", "rootVelocity", "rootTurn", "comment"}) &&
            reader.expectKind(*doc, "clip")) {
            if (reader.read(*doc, "length", length) && length <= 0.0f) {
                reader.enter("length");
                reader.error("expected a positive number of seconds");
                reader.leave();
            }
            reader.read(*doc, "loop", loop);
            if (auto m = doc->find("motion"); m != doc->end()) {
                reader.enter("motion");
                if (reader.expectObject(*m, {"bob", "sway", "lean", "turn", "cycles"})) {
                    reader.read(*m, "bob", motion.bob);
                    reader.read(*m, "sway", motion.sway);
                    reader.read(*m, "lean", motion.lean);
                    reader.read(*m, "turn", motion.turn);
                    reader.read(*m, "cycles", motion.cycles);
                }
                reader.leave();
            }
            reader.read(*doc, "rootVelocity", velocity);
            reader.read(*doc, "rootTurn", turn);
        }
    }
    // Appended rather than assigned, so errors already in the caller's list are kept.
    errors.insert(errors.end(), reader.errors().begin(), reader.errors().end());
    if (!reader.ok()) return std::nullopt;
    AnimationClip clip(std::move(path), length, loop);
    clip.m_motion = motion;
    clip.m_rootVelocity = velocity;
    clip.m_rootTurn = turn;
    return clip;
}

namespace {
// The check wants only the errors, so the clip is dropped and the file's stem is enough as its
// path.
const bool g_checkRegistered = registerAssetFolderCheck(
    "animation", ".json", [](const std::filesystem::path& file, const AssetRegistry& assets) {
        std::vector<LoadError> errors;
        AnimationClip::readFile(file, file.stem().string(), file.string(), assets, errors);
        return errors;
    });
}  // namespace

}  // namespace engine

#pragma once
// Small pieces every character component of this folder shares: finding a
// character's animator, measuring distances the way the characters do, and
// warnings that are written once rather than every frame.

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace game::characters {

// The animator of a character: on its own object, else on its model below it
// (the model is a child of its own, so a new model can be swapped in).
inline engine::Animator* animatorOf(const engine::Object& character) {
    if (auto* own = character.getComponent<engine::Animator>()) return own;
    return character.getComponentInChildren<engine::Animator>(true);
}

// Straight-line distance between two objects' positions.
inline float distanceBetween(const engine::Object& a, const engine::Object& b) {
    return glm::distance(a.transform().position(), b.transform().position());
}

// "Type on "Path": what".
inline std::string where(const engine::Component& c) {
    return c.typeName() + " on \"" + c.object().path() + "\"";
}

// A warning that is written the first time a condition holds and again only
// after it has cleared, so a mis-authored character does not fill the log.
class WarnOnce {
public:
    void warn(const engine::Component& c, std::string_view what) {
        if (m_warned) return;
        m_warned = true;
        engine::Log::warning(where(c) + ": " + std::string(what));
    }
    void clear() { m_warned = false; }
    bool warned() const { return m_warned; }

private:
    bool m_warned = false;
};

}  // namespace game::characters

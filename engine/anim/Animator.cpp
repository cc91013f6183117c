/*
 * Runs a layered state machine over a shared, read-only controller. What belongs to this one
 * animator is kept in m_values, one float per parameter, and m_layers, one record per layer; bind
 * fills both and has to run before either is used, so the public calls reach it directly or
 * through parameter, findState or resolveLayer. Setters write values, advance moves the times on
 * and then lets evaluate test the values and start transitions, and pose and playingClips turn the
 * layer records into output. A layer holds a current state and, during a fade, a next one; -1
 * means none.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Gives the functions that return a reference something that outlives the call when there is no
// state to name.
const std::string kNoState;
}

void Animator::onEnable() {
    bind();
    animation(world()).add(*this);
}

// The binding is left alone, so an animator enabled again goes on from the states, times and
// parameter values it had.
void Animator::onDisable() { animation(world()).remove(*this); }

void Animator::warnOnce(const std::string& key, const std::string& message) {
    if (m_warned.insert(key).second) Log::warning("Animator on \"" + object().path() + "\": " + message);
}

void Animator::bind() {
    if (m_bound) return;
    m_bound = true;
    m_controller = animation(world()).controller(Controller);
    m_values.clear();
    // Values are pushed in the controller's parameter order, so one index serves both lists.
    for (const auto& p : m_controller->parameters()) m_values.push_back(p.defaultValue);
    m_layers.clear();
    for (const auto& l : m_controller->layers()) {
        LayerState s;
        // A layer without states gets -1, which advance, pose and playingClips skip; without it
        // they would index an empty list.
        s.state = l.states.empty() ? -1 : l.defaultState;
        s.weight = l.weight;
        m_layers.push_back(s);
    }
}

// Rebinding puts parameters, layer weights and states back to the new controller's defaults, so
// anything set earlier is lost. The warnings are cleared because the same name may be wrong again
// in the new controller.
void Animator::setController(const AnimatorControllerAsset& asset) {
    Controller = asset;
    m_bound = false;
    m_warned.clear();
    bind();
}

const AnimatorController* Animator::controller() {
    bind();
    return m_controller.get();
}

// Returns an index into m_values, or -1 after a warning. The type must match exactly: setFloat on
// an Int parameter changes nothing, and the getters then return false or 0.
int Animator::parameter(std::string_view name, AnimatorParameterType wanted) {
    bind();
    const int index = m_controller->parameterIndex(name);
    if (index < 0) {
        warnOnce("param:" + std::string(name), "no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    const auto type = m_controller->parameters()[static_cast<std::size_t>(index)].type;
    if (type != wanted) {
        warnOnce("type:" + std::string(name), "parameter \"" + std::string(name) + "\" is a " +
                                                  animatorParameterTypeName(type) + ", not a " +
                                                  animatorParameterTypeName(wanted));
        return -1;
    }
    return index;
}

void Animator::setBool(std::string_view name, bool value) {
    if (int i = parameter(name, AnimatorParameterType::Bool); i >= 0) m_values[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
bool Animator::getBool(std::string_view name) {
    const int i = parameter(name, AnimatorParameterType::Bool);
    return i >= 0 && m_values[static_cast<std::size_t>(i)] != 0.0f;
}
void Animator::setInteger(std::string_view name, int value) {
    // Integers share the float storage, which is exact up to 16777216 either side of zero; larger
    // ones may be rounded.
    if (int i = parameter(name, AnimatorParameterType::Int); i >= 0) m_values[static_cast<std::size_t>(i)] = static_cast<float>(value);
}
int Animator::getInteger(std::string_view name) {
    const int i = parameter(name, AnimatorParameterType::Int);
    return i >= 0 ? static_cast<int>(std::lround(m_values[static_cast<std::size_t>(i)])) : 0;
}
void Animator::setFloat(std::string_view name, float value) {
    if (int i = parameter(name, AnimatorParameterType::Float); i >= 0) m_values[static_cast<std::size_t>(i)] = value;
}
float Animator::getFloat(std::string_view name) {
    const int i = parameter(name, AnimatorParameterType::Float);
    return i >= 0 ? m_values[static_cast<std::size_t>(i)] : 0.0f;
}
void Animator::setTrigger(std::string_view name) {
    // A trigger stays set until a transition consumes it or resetTrigger clears it, so one set too
    // early is remembered.
    if (int i = parameter(name, AnimatorParameterType::Trigger); i >= 0) m_values[static_cast<std::size_t>(i)] = 1.0f;
}
void Animator::resetTrigger(std::string_view name) {
    if (int i = parameter(name, AnimatorParameterType::Trigger); i >= 0) m_values[static_cast<std::size_t>(i)] = 0.0f;
}
bool Animator::hasParameter(std::string_view name) {
    bind();
    return m_controller->parameterIndex(name) >= 0;
}

int Animator::resolveLayer(int layer, const char* what) {
    bind();
    if (layer >= 0 && layer < static_cast<int>(m_layers.size())) return layer;
    // The key holds only the layer number, so a second kind of call with the same bad layer stays
    // silent.
    warnOnce("layer:" + std::to_string(layer), std::string(what) + ": no layer " + std::to_string(layer) + " (it has " +
                                                   std::to_string(m_layers.size()) + ")");
    return -1;
}

// A negative layer means search them all, and the layer found is written back for the caller to
// index with. If "walk" is on layers 1 and 2, -1 becomes 1. When the result is -1, layer may still
// be negative.
int Animator::findState(std::string_view name, int& layer) {
    bind();
    if (layer < 0) {
        for (int l = 0; l < static_cast<int>(m_layers.size()); ++l) {
            if (int s = m_controller->stateIndex(l, name); s >= 0) {
                layer = l;
                return s;
            }
        }
        warnOnce("state:" + std::string(name), "no state \"" + std::string(name) + "\" on any layer");
        return -1;
    }
    if (resolveLayer(layer, "playing a state") < 0) return -1;
    const int s = m_controller->stateIndex(layer, name);
    if (s < 0)
        warnOnce("state:" + std::to_string(layer) + ":" + std::string(name),
                 "no state \"" + std::string(name) + "\" on layer " + std::to_string(layer));
    return s;
}

// Playing the current state again restarts it, and a fade in progress is dropped.
void Animator::play(std::string_view state, int layer, float normalizedTime) {
    const int s = findState(state, layer);
    if (s < 0) return;
    LayerState& ls = m_layers[static_cast<std::size_t>(layer)];
    ls.state = s;
    // With 0 as the first argument, max also turns NaN into 0. There is no upper limit, as times
    // count whole plays.
    ls.time = std::max(0.0f, normalizedTime);
    ls.next = -1;
}

void Animator::crossFade(std::string_view state, float seconds, int layer) {
    const int s = findState(state, layer);
    if (s < 0) return;
    startTransition(m_layers[static_cast<std::size_t>(layer)], s, seconds);
}

// A duration of 0 or less cuts over at once. Otherwise the current state keeps running and stays
// the source of the fade. Called during a fade, this replaces the target and starts again from 0,
// so the earlier target's share is gone from the next pose.
void Animator::startTransition(LayerState& s, int to, float duration) {
    if (duration <= 0.0f) {
        s.state = to;
        s.time = 0.0f;
        s.next = -1;
        return;
    }
    s.next = to;
    s.nextTime = 0.0f;
    s.elapsed = 0.0f;
    s.duration = duration;
}

// During a fade this is still the state being left; nextState names the one coming in. The
// reference points into the controller, so copy the name if it must outlast a change of
// controller.
const std::string& Animator::currentState(int layer) {
    if (resolveLayer(layer, "reading the state") < 0) return kNoState;
    const LayerState& s = m_layers[static_cast<std::size_t>(layer)];
    if (s.state < 0) return kNoState;
    return m_controller->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s.state)].name;
}

bool Animator::isInState(std::string_view state, int layer) {
    return !currentState(layer).empty() && currentState(layer) == state;
}

const std::string& Animator::nextState(int layer) {
    if (resolveLayer(layer, "reading the next state") < 0) return kNoState;
    const LayerState& s = m_layers[static_cast<std::size_t>(layer)];
    if (s.next < 0) return kNoState;
    return m_controller->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s.next)].name;
}

bool Animator::isInTransition(int layer) {
    if (resolveLayer(layer, "reading the transition") < 0) return false;
    return m_layers[static_cast<std::size_t>(layer)].next >= 0;
}

// Not wrapped for looping clips: 2.5 means halfway through the third play.
float Animator::normalizedTime(int layer) {
    if (resolveLayer(layer, "reading the time") < 0) return 0.0f;
    return m_layers[static_cast<std::size_t>(layer)].time;
}

int Animator::layerCount() {
    bind();
    return static_cast<int>(m_layers.size());
}

int Animator::layerIndex(std::string_view name) {
    bind();
    const int index = m_controller->layerIndex(name);
    if (index < 0) warnOnce("layername:" + std::string(name), "no layer named \"" + std::string(name) + "\"");
    return index;
}

float Animator::layerWeight(int layer) {
    if (resolveLayer(layer, "reading a layer weight") < 0) return 0.0f;
    return m_layers[static_cast<std::size_t>(layer)].weight;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (resolveLayer(layer, "setting a layer weight") < 0) return;
    // clamp would let NaN through, so weights that are not finite become 0, infinity included.
    m_layers[static_cast<std::size_t>(layer)].weight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

// Both indices must already be valid, as nothing is checked here. A state without a clip counts as
// one second, so its time still runs and exit times can be reached.
float Animator::stateLength(int layer, int state) const {
    const auto& def = m_controller->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    return def.clip ? def.clip->length() : 1.0f;
}

Pose Animator::statePose(int layer, int state, float time) const {
    const auto& def = m_controller->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    return def.clip ? def.clip->sample(time) : Pose{};
}

// Conditions are joined by "and". An empty list holds, so such a transition fires on its exit time
// alone, or at the first chance if it has none.
bool Animator::conditionsHold(const AnimatorTransitionDef& t) const {
    for (const auto& c : t.conditions) {
        const float v = m_values[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.op) {
            case ConditionOp::IsTrue:
            case ConditionOp::TriggerSet: ok = v != 0.0f; break;
            case ConditionOp::IsFalse: ok = v == 0.0f; break;
            case ConditionOp::Greater: ok = v > c.threshold; break;
            case ConditionOp::Less: ok = v < c.threshold; break;
            // Both sides are rounded, so a Float parameter at 2.4 equals a threshold of 2.
            case ConditionOp::Equals: ok = std::lround(v) == std::lround(c.threshold); break;
            case ConditionOp::NotEquals: ok = std::lround(v) != std::lround(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Called only once the whole transition holds, so a trigger waiting on another condition is not
// used up. Layers are evaluated in rising order, so a trigger consumed on layer 0 is already clear
// when layer 1 looks.
void Animator::consumeTriggers(const AnimatorTransitionDef& t) {
    for (const auto& c : t.conditions)
        if (c.op == ConditionOp::TriggerSet) m_values[static_cast<std::size_t>(c.parameter)] = 0.0f;
}

// At most one transition starts per call; the return keeps a later match from replacing it or
// consuming its own triggers.
void Animator::evaluate(int layer) {
    LayerState& s = m_layers[static_cast<std::size_t>(layer)];
    const auto& def = m_controller->layers()[static_cast<std::size_t>(layer)];
    // Transitions from any state are looked at first, then those of the current state, each in file order.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : def.transitions) {
            if (pass == 0 ? t.from != AnimatorTransitionDef::kAnyState : t.from != s.state) continue;
            // Without this, an any-state transition whose condition stays true would keep
            // restarting the state it leads to.
            if (t.from == AnimatorTransitionDef::kAnyState && t.to == s.state && !t.canTransitionToSelf) continue;
            // A negative exit time means none. The time is not wrapped, so an exit time of 0.9
            // holds from 0.9 onwards, not just near the end of each loop.
            if (t.exitTime >= 0.0f && s.time < t.exitTime) continue;
            if (!conditionsHold(t)) continue;
            consumeTriggers(t);
            startTransition(s, t.to, t.duration);
            return;
        }
    }
}

void Animator::advance(float dt) {
    bind();
    const float step = dt * Speed;
    glm::vec3 velocity(0.0f);
    float turn = 0.0f;
    for (int l = 0; l < static_cast<int>(m_layers.size()); ++l) {
        LayerState& s = m_layers[static_cast<std::size_t>(l)];
        if (s.state < 0) continue;
        const auto& states = m_controller->layers()[static_cast<std::size_t>(l)].states;
        const auto& current = states[static_cast<std::size_t>(s.state)];
        // State time is in plays, not seconds, hence the division by the length: a step of 0.1 at
        // speed 2 on a clip of 0.5 seconds adds 0.4.
        s.time += step * current.speed / stateLength(l, s.state);
        if (s.next >= 0) {
            const auto& next = states[static_cast<std::size_t>(s.next)];
            s.nextTime += step * next.speed / stateLength(l, s.next);
            // The fade counts seconds scaled by Speed but not by the states' own speeds. The
            // absolute value lets it finish when Speed is negative and the clips run backwards.
            s.elapsed += std::abs(step);
        }
        // Only the base layer moves the object. This comes before the switch below, so the step is
        // moved by the states that were playing during it.
        if (l == 0 && ApplyRootMotion) {
            auto motionOf = [&](const AnimatorStateDef& st) {
                return st.clip ? std::make_pair(st.clip->rootVelocity() * st.speed, st.clip->rootTurn() * st.speed)
                               : std::make_pair(glm::vec3(0.0f), 0.0f);
            };
            auto [v, r] = motionOf(current);
            if (s.next >= 0) {
                // Root motion follows the same ratio as the pose: 0.1 seconds into a 0.25 second
                // fade, the next state supplies 0.4 of the velocity and turn.
                const float blend = s.duration > 0 ? std::clamp(s.elapsed / s.duration, 0.0f, 1.0f) : 1.0f;
                auto [nv, nr] = motionOf(states[static_cast<std::size_t>(s.next)]);
                v = glm::mix(v, nv, blend);
                r = r + (nr - r) * blend;
            }
            velocity = v;
            turn = r;
        }
        if (s.next >= 0 && s.elapsed >= s.duration) {
            s.state = s.next;
            // The next state has been running during the fade, so its time is carried over;
            // starting from 0 would make the motion jump.
            s.time = s.nextTime;
            s.next = -1;
        }
        // Transitions are not looked at during a fade, so conditions cannot interrupt one; a
        // trigger set meanwhile waits. A fade that ended just above may be followed by a new
        // transition in this same step.
        if (s.next < 0) evaluate(l);
    }
    m_lastRootMotion = glm::vec3(0.0f);
    if (ApplyRootMotion) {
        Transform& t = transform();
        // The velocity is in the object's own axes, so it is rotated into the space of its
        // position. The rotation used is the one from before this step's turn.
        m_lastRootMotion = t.rotation() * (velocity * step);
        t.setPosition(t.position() + m_lastRootMotion);
        // Multiplying on the right turns the object about its own up axis rather than the world's.
        if (turn != 0.0f) t.setRotation(t.rotation() * glm::angleAxis(glm::radians(turn * step), glm::vec3(0, 1, 0)));
    }
}

Pose Animator::pose() {
    bind();
    Pose result;
    for (int l = 0; l < static_cast<int>(m_layers.size()); ++l) {
        const LayerState& s = m_layers[static_cast<std::size_t>(l)];
        if (s.state < 0) continue;
        Pose p = statePose(l, s.state, s.time);
        // The ratio can be left unclamped here because Pose::blend clamps it.
        if (s.next >= 0)
            p = Pose::blend(p, statePose(l, s.next, s.nextTime), s.duration > 0 ? s.elapsed / s.duration : 1.0f);
        // Layers above the base one override it by their weight.
        result = l == 0 ? p : Pose::blend(result, p, s.weight);
    }
    return result;
}

void Animator::playingClips(std::vector<PlayingClip>& out) {
    bind();
    out.clear();
    for (int l = 0; l < static_cast<int>(m_layers.size()); ++l) {
        const LayerState& s = m_layers[static_cast<std::size_t>(l)];
        if (s.state < 0) continue;
        const float layerShare = l == 0 ? 1.0f : s.weight;
        // Skipping a layer of no weight also leaves the clips below it untouched.
        if (layerShare <= 0.0f) continue;
        // A layer above the base one overrides what lies under it by its weight.
        for (auto& c : out) c.weight *= 1.0f - layerShare;
        const auto& states = m_controller->layers()[static_cast<std::size_t>(l)].states;
        // The clips of a layer split its share. If layer 1 has weight 0.25 over a full base layer,
        // the base drops to 0.75, and a fade at 0.4 gives the current state 0.15 and the next 0.1,
        // so the sum stays 1.
        const float fade = s.next >= 0 ? (s.duration > 0 ? std::clamp(s.elapsed / s.duration, 0.0f, 1.0f) : 1.0f) : 0.0f;
        const auto& current = states[static_cast<std::size_t>(s.state)];
        // The name and clip pointer are borrowed from the controller, so the list is meant for
        // immediate use, not for keeping across setController.
        out.push_back({current.name, current.clip.get(), s.time, layerShare * (1.0f - fade)});
        if (s.next >= 0) {
            const auto& next = states[static_cast<std::size_t>(s.next)];
            out.push_back({next.name, next.clip.get(), s.nextTime, layerShare * fade});
        }
    }
}

VELMORRA_REGISTER(Animator) {
    // bind reads this field once, so a value written to it after the first bind has no effect by
    // itself; setController is the way to change it later.
    type.field("Controller", &Animator::Controller);
    type.field("Speed", &Animator::Speed);
    type.field("ApplyRootMotion", &Animator::ApplyRootMotion);
}

}  // namespace engine

/*
 * Holds running property animations in one list sorted by id and moves them on once per animate()
 * call. Each starter fills a Tween and passes it to add(), which cleans up the times, gives out
 * the id and files the tween both in the list and in an index by element. Stopping a tween only
 * sets its finished flag. The sweep at the end of animate() does the erasing, so positions in the
 * list hold still while callbacks start or cancel other tweens. Queries leave out finished tweens
 * and those whose target has gone.
 */
#include "engine/kits/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Runs during static initialisation and leaves a factory, from which a TweenSystem is built for a
// given world.
const bool registered = registerSystem(TweenSystem::kOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<TweenSystem>(w);
});

// Catches infinity as well as NaN: an infinite delay would never run down, so add() turns it into
// none.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
// In seconds, not in legs: animate() multiplies the distance in legs by the duration before
// comparing.
constexpr double kTimeSlack = 1e-6;
}  // namespace

TweenSystem::TweenSystem(World& world) : m_world(world) { (void)registered; }

TweenSystem* TweenSystem::of(World& world) { return world.system<TweenSystem>(); }

// Ids start at 1, so 0 is never given out. The delay is read before options is moved away, and the
// index entry is made before tween is moved, because both need the values still in place.
TweenId TweenSystem::add(Tween tween, float seconds, TweenOptions options) {
    tween.id = ++m_nextId;
    tween.duration = std::max(0.0f, finiteOr(seconds, 0.0f));
    tween.delayLeft = std::max(0.0f, finiteOr(options.delay, 0.0f));
    tween.options = std::move(options);
    m_byElement.emplace(elementKey(tween.element), tween.id);
    m_tweens.push_back(std::move(tween));
    return m_tweens.back().id;
}

// The pointer lasts only until the list next grows or is swept, so it must not be kept across a
// callback.
TweenSystem::Tween* TweenSystem::find(TweenId id) {
    auto it = std::lower_bound(m_tweens.begin(), m_tweens.end(), id,
                               [](const Tween& t, TweenId wanted) { return t.id < wanted; });
    return it != m_tweens.end() && it->id == id ? &*it : nullptr;
}

const TweenSystem::Tween* TweenSystem::find(TweenId id) const { return const_cast<TweenSystem*>(this)->find(id); }

// Removes one entry, the one with this id; other tweens of the same element keep theirs.
void TweenSystem::forget(const Tween& tween) {
    // Not there when cancelAll dropped the element's entries already.
    auto [first, last] = m_byElement.equal_range(elementKey(tween.element));
    for (auto it = first; it != last; ++it) {
        if (it->second == tween.id) {
            // Erasing invalidates the iterator, so the loop has to end here.
            m_byElement.erase(it);
            return;
        }
    }
}

// Leaves target unset: the object itself is what is written, and targetAlive() tests element for
// this kind.
TweenId TweenSystem::scale(Object& element, glm::vec3 to, float seconds, TweenOptions options) {
    Tween t;
    t.kind = Kind::Scale;
    t.element = element.ref();
    t.to = to;
    return add(std::move(t), seconds, std::move(options));
}

TweenId TweenSystem::anchoredPosition(RectTransform& element, glm::vec2 to, float seconds, TweenOptions options) {
    Tween t;
    t.kind = Kind::AnchoredPosition;
    t.element = element.object().ref();
    t.target = Ref<Component>(&element);
    // All kinds share one vec3; z is unused here and is dropped again in apply().
    t.to = glm::vec3(to, 0.0f);
    return add(std::move(t), seconds, std::move(options));
}

TweenId TweenSystem::alpha(Graphic& graphic, float to, float seconds, TweenOptions options) {
    Tween t;
    t.kind = Kind::GraphicAlpha;
    t.element = graphic.object().ref();
    t.target = Ref<Component>(&graphic);
    // The alpha fills all three components, and apply() reads back x alone.
    t.to = glm::vec3(to);
    return add(std::move(t), seconds, std::move(options));
}

TweenId TweenSystem::alpha(CanvasGroup& group, float to, float seconds, TweenOptions options) {
    Tween t;
    t.kind = Kind::GroupAlpha;
    t.element = group.object().ref();
    t.target = Ref<Component>(&group);
    t.to = glm::vec3(to);
    return add(std::move(t), seconds, std::move(options));
}

TweenId TweenSystem::value(Component& owner, float from, float to, float seconds, std::function<void(float)> onUpdate,
                           TweenOptions options) {
    Tween t;
    t.kind = Kind::Value;
    t.element = owner.object().ref();
    t.target = Ref<Component>(&owner);
    t.from = glm::vec3(from);
    // Stops animate() from reading a start value off the target, which a value tween does not
    // have.
    t.fromGiven = true;
    t.to = glm::vec3(to);
    t.onUpdate = std::move(onUpdate);
    return add(std::move(t), seconds, std::move(options));
}

// False for an id that is unknown, already ended or already cancelled. A cancelled tween is
// skipped by animate(), so its onComplete does not run, not even when it is cancelled from its own
// update callback.
bool TweenSystem::cancel(TweenId id) {
    Tween* t = find(id);
    if (!t || t->finished) return false;
    t->finished = true;
    return true;
}

// Drops the index entries at once, while the tweens themselves wait for the sweep. The count
// covers only those this call stopped.
std::size_t TweenSystem::cancelAll(const Object& element) {
    auto [first, last] = m_byElement.equal_range(elementKey(element.ref()));
    std::size_t n = 0;
    for (auto it = first; it != last; ++it) {
        Tween* t = find(it->second);
        if (t && !t->finished) {
            t->finished = true;
            ++n;
        }
    }
    m_byElement.erase(first, last);
    return n;
}

// A tween still waiting out its delay counts as tweening.
bool TweenSystem::isTweening(const Object& element) const {
    auto [first, last] = m_byElement.equal_range(elementKey(element.ref()));
    return std::any_of(first, last, [&](const auto& entry) {
        const Tween* t = find(entry.second);
        return t && !t->finished && targetAlive(*t);
    });
}

bool TweenSystem::isRunning(TweenId id) const {
    const Tween* t = find(id);
    return t && !t->finished && targetAlive(*t);
}

std::size_t TweenSystem::count() const {
    return static_cast<std::size_t>(std::count_if(m_tweens.begin(), m_tweens.end(),
                                                  [&](const Tween& t) { return !t.finished && targetAlive(t); }));
}

bool TweenSystem::targetAlive(const Tween& t) const {
    return t.kind == Kind::Scale ? static_cast<bool>(t.element) : static_cast<bool>(t.target);
}

// Reads through the target without a check, so the caller must have seen targetAlive() return
// true, as animate() does.
glm::vec3 TweenSystem::currentValue(const Tween& t) const {
    switch (t.kind) {
        case Kind::Scale: return t.element->transform().localScale();
        case Kind::AnchoredPosition:
            return glm::vec3(static_cast<RectTransform*>(t.target.get())->AnchoredPosition, 0.0f);
        case Kind::GraphicAlpha: return glm::vec3(static_cast<Graphic*>(t.target.get())->alpha());
        case Kind::GroupAlpha: return glm::vec3(static_cast<CanvasGroup*>(t.target.get())->alpha());
        case Kind::Value: return t.from;
    }
    return t.from;
}

// Takes a position rather than a reference because a value callback may add tweens and so move the
// list's storage. For the same reason t is not read after the callback.
bool TweenSystem::apply(std::size_t index, const glm::vec3& v) {
    Tween& t = m_tweens[index];
    if (!targetAlive(t)) return false;
    switch (t.kind) {
        case Kind::Scale: t.element->transform().setLocalScale(v); break;
        case Kind::AnchoredPosition: static_cast<RectTransform*>(t.target.get())->setAnchoredPosition(glm::vec2(v)); break;
        case Kind::GraphicAlpha: static_cast<Graphic*>(t.target.get())->setAlpha(v.x); break;
        case Kind::GroupAlpha: static_cast<CanvasGroup*>(t.target.get())->setAlpha(v.x); break;
        case Kind::Value: {
            // The callback may add or cancel tweens, so it runs on a copy.
            const auto callback = t.onUpdate;
            Component* owner = t.target.get();
            if (callback) m_world.guarded(owner, "tween update", [&] { callback(v.x); });
            break;
        }
    }
    return true;
}

void TweenSystem::animate(World&, float dt, float unscaledDt) {
    // Tweens made by callbacks during this pass start with the next one.
    const std::size_t running = m_tweens.size();
    for (std::size_t i = 0; i < running; ++i) {
        if (m_tweens[i].finished) continue;
        if (!targetAlive(m_tweens[i])) {
            m_tweens[i].finished = true;
            continue;
        }
        float step = m_tweens[i].options.clock == TweenClock::Game ? dt : unscaledDt;
        // With 0.010 s of delay left and a step of 0.016 s, delayLeft becomes -0.006 and the tween
        // moves on by 0.006 s in this same frame.
        if (m_tweens[i].delayLeft > 0.0f) {
            m_tweens[i].delayLeft -= step;
            if (m_tweens[i].delayLeft > 0.0f) continue;
            step = -m_tweens[i].delayLeft;  // the rest of this frame already counts
            m_tweens[i].delayLeft = 0.0f;
        }
        // Usable up to apply(), since nothing before that call adds to the list; after it the code
        // goes back to m_tweens[i].
        Tween& t = m_tweens[i];
        if (!t.started) {
            t.started = true;
            if (!t.fromGiven) t.from = currentValue(t);
        }
        t.elapsed += step;
        float progress = 1.0f;
        bool done = true;
        // A zero duration skips this block, so the tween lands on its target and ends in its first
        // update.
        if (t.duration > 0.0f) {
            // Frame times rarely add up exactly; a leg within a microsecond of its end has ended.
            double legs = t.elapsed / t.duration;
            if (std::abs(legs - std::round(legs)) * t.duration < kTimeSlack) legs = std::round(legs);
            if (t.options.pingPong) {
                // Even legs run forwards and odd ones backwards. With a duration of 2 s, 2.5 s
                // elapsed is 1.25 legs: leg 1, 0.25 within, progress 0.75 on the way back.
                const double leg = std::floor(legs);
                const double within = legs - leg;
                progress = static_cast<float>(static_cast<long long>(leg) % 2 == 0 ? within : 1.0 - within);
                done = false;
            } else {
                progress = static_cast<float>(std::min(legs, 1.0));
                done = legs >= 1.0;
            }
        }
        const float eased = easeAt(t.options.ease, progress);
        const glm::vec3 value = t.from + (t.to - t.from) * eased;
        // The last update uses the target itself, as from + (to - from) may miss it by a rounding
        // error.
        const glm::vec3 exact = done ? t.to : value;
        if (!apply(i, exact)) {
            m_tweens[i].finished = true;
            continue;
        }
        // Tests finished again because the update callback may have cancelled this tween. The flag
        // is set before onComplete runs, so isRunning() already says no inside it, and the
        // callback is copied because it may grow the list.
        if (done && !m_tweens[i].finished) {
            m_tweens[i].finished = true;
            const auto onComplete = m_tweens[i].options.onComplete;
            Component* owner = m_tweens[i].target.get();
            if (onComplete) m_world.guarded(owner, "tween complete", [&] { onComplete(); });
        }
    }
    // Finished tweens leave the list, which keeps its order (and so stays sorted by id).
    std::size_t kept = 0;
    // Goes over the whole list, including tweens added during this pass, so one that was added and
    // cancelled within it leaves too.
    for (std::size_t i = 0; i < m_tweens.size(); ++i) {
        if (m_tweens[i].finished) {
            forget(m_tweens[i]);
            continue;
        }
        if (kept != i) m_tweens[kept] = std::move(m_tweens[i]);
        ++kept;
    }
    m_tweens.erase(m_tweens.begin() + static_cast<std::ptrdiff_t>(kept), m_tweens.end());
}

}  // namespace engine

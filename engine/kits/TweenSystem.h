#pragma once
// The tween facility (order 400): scale, anchored position, image or group
// alpha, and a float value with a per-update callback, each with a delay, a
// duration, an ease curve and an optional ping-pong loop.
//
//   auto& tweens = *TweenSystem::of(world());
//   tweens.scale(popup, {1, 1, 1}, 0.3f, TweenOptions().after(0.1f).with(Ease::OutBack));
//   tweens.value(*this, 0.0f, 1.0f, 2.0f, [bar = Ref<Image>(fill)](float v) { bar->setFillAmount(v); });
//
// Interface tweens run on unscaled time by default, so they play while the
// game is paused (time scale 0); TweenClock::Game makes one follow game time.
// A tween starts from the value its target holds when its delay is over,
// runs in the animation step of each frame (the frame it was made in
// included), and ends on its exact target value. A ping-pong tween goes to
// the target and back for ever, until it is cancelled. Several tweens on one
// property all run; the one made last writes last. cancelAll() stops every
// tween of an element where it is; putting the element back is the caller's
// choice. Tweens keep running on inactive elements and end silently when
// their target is destroyed.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/kits/TweenEase.h"

namespace engine {

class World;
class Object;
class Component;
class RectTransform;
class Graphic;
class CanvasGroup;

enum class TweenClock { Unscaled, Game };

struct TweenOptions {
    float delay = 0.0f;
    Ease ease = Ease::Linear;
    bool pingPong = false;
    TweenClock clock = TweenClock::Unscaled;
    std::function<void()> onComplete;  // after the last update of a tween that ends (never for ping-pong)

    // Chainable, for call sites: TweenOptions().after(0.2f).with(Ease::OutBack).looping()
    TweenOptions& after(float seconds) {
        delay = seconds;
        return *this;
    }
    TweenOptions& with(Ease curve) {
        ease = curve;
        return *this;
    }
    TweenOptions& looping(bool on = true) {
        pingPong = on;
        return *this;
    }
    TweenOptions& on(TweenClock timeBase) {
        clock = timeBase;
        return *this;
    }
    TweenOptions& then(std::function<void()> done) {
        onComplete = std::move(done);
        return *this;
    }
};

using TweenId = std::uint64_t;

class TweenSystem final : public EngineSystem {
public:
    static constexpr int kOrder = 400;

    explicit TweenSystem(World& world);
    static TweenSystem* of(World& world);

    TweenId scale(Object& element, glm::vec3 to, float seconds, TweenOptions options = {});
    TweenId anchoredPosition(RectTransform& element, glm::vec2 to, float seconds, TweenOptions options = {});
    TweenId alpha(Graphic& graphic, float to, float seconds, TweenOptions options = {});
    TweenId alpha(CanvasGroup& group, float to, float seconds, TweenOptions options = {});
    // From `from` to `to`; every update hands the value to `onUpdate`. The tween belongs to the
    // owner's object (cancelAll of that object stops it) and ends when the owner is destroyed.
    TweenId value(Component& owner, float from, float to, float seconds, std::function<void(float)> onUpdate,
                  TweenOptions options = {});

    bool cancel(TweenId id);
    // Stops every tween of the element (its own object's); how many there were.
    std::size_t cancelAll(const Object& element);
    bool isTweening(const Object& element) const;
    bool isRunning(TweenId id) const;
    std::size_t count() const;

    void animate(World& world, float dt, float unscaledDt) override;

private:
    enum class Kind { Scale, AnchoredPosition, GraphicAlpha, GroupAlpha, Value };
    struct Tween {
        TweenId id = 0;
        Kind kind = Kind::Scale;
        ObjectRef element;
        Ref<Component> target;  // the component written (or the value tween's owner)
        glm::vec3 from{0.0f};
        glm::vec3 to{0.0f};
        bool fromGiven = false;
        float duration = 0.0f;
        float delayLeft = 0.0f;
        double elapsed = 0.0;  // kept in double: sixty float frames do not quite make a second
        bool started = false;
        bool finished = false;
        TweenOptions options;
        std::function<void(float)> onUpdate;
    };

    TweenId add(Tween tween, float seconds, TweenOptions options);
    // The tween with this id, or null: ids go up in the order tweens are made
    // and the list keeps that order, so this is a binary search.
    Tween* find(TweenId id);
    const Tween* find(TweenId id) const;
    static std::uint64_t elementKey(const ObjectRef& element) {
        return (std::uint64_t(element.index()) << 32) | element.generation();
    }
    // Drops a finished tween from its element's entry.
    void forget(const Tween& tween);
    bool targetAlive(const Tween& tween) const;
    glm::vec3 currentValue(const Tween& tween) const;
    // Writes the value; false when the target has gone.
    bool apply(std::size_t index, const glm::vec3& value);

    World& m_world;
    std::vector<Tween> m_tweens;
    // The ids of the tweens of each element (by elementKey), so that stopping an
    // element's tweens does not walk every tween: tearing down many tweened
    // elements would otherwise take time growing with the square of their number.
    std::unordered_multimap<std::uint64_t, TweenId> m_byElement;
    TweenId m_nextId = 0;
};

}  // namespace engine

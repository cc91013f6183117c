/*
 * Maps an Ease value and a progress t to an eased progress. easeAt() clamps t, answers both ends
 * itself and otherwise calls the function that curves() holds at the enum's numeric value. A
 * separate table pairs each Ease with its text name. Both tables are built on first use and then
 * shared by all callers.
 */
#include "engine/kits/TweenEase.h"

#include <algorithm>
#include <array>
#include <cstdint>  // tweeny's headers use the fixed-width types without including this

#include <tweeny/tweeny.h>

namespace engine {

// Pairs carry their own enum value, so unlike curves() the order here does not decide which curve
// a name means.
const std::vector<std::pair<std::string, Ease>>& EnumNames<Ease>::values() {
    static const std::vector<std::pair<std::string, Ease>> names = {
        {"linear", Ease::Linear},
        {"easeInQuad", Ease::InQuad},       {"easeOutQuad", Ease::OutQuad},       {"easeInOutQuad", Ease::InOutQuad},
        {"easeInCubic", Ease::InCubic},     {"easeOutCubic", Ease::OutCubic},     {"easeInOutCubic", Ease::InOutCubic},
        {"easeInQuart", Ease::InQuart},     {"easeOutQuart", Ease::OutQuart},     {"easeInOutQuart", Ease::InOutQuart},
        {"easeInQuint", Ease::InQuint},     {"easeOutQuint", Ease::OutQuint},     {"easeInOutQuint", Ease::InOutQuint},
        {"easeInSine", Ease::InSine},       {"easeOutSine", Ease::OutSine},       {"easeInOutSine", Ease::InOutSine},
        {"easeInExpo", Ease::InExpo},       {"easeOutExpo", Ease::OutExpo},       {"easeInOutExpo", Ease::InOutExpo},
        {"easeInCirc", Ease::InCirc},       {"easeOutCirc", Ease::OutCirc},       {"easeInOutCirc", Ease::InOutCirc},
        {"easeInBack", Ease::InBack},       {"easeOutBack", Ease::OutBack},       {"easeInOutBack", Ease::InOutBack},
        {"easeInElastic", Ease::InElastic}, {"easeOutElastic", Ease::OutElastic}, {"easeInOutElastic", Ease::InOutElastic},
        {"easeInBounce", Ease::InBounce},   {"easeOutBounce", Ease::OutBounce},   {"easeInOutBounce", Ease::InOutBounce}};
    return names;
}

namespace {

using Curve = float (*)(float);

// The curves run from 0 to 1 straight through tweeny's easing functions.
#define VELMORRA_EASE(fn) [](float p) { return tweeny::easing::fn.run(p, 0.0f, 1.0f); }

// Indexed by the enum's numeric value, so the rows must follow the order in which Ease declares
// its members: linear, then In, Out and InOut for each family, 31 in all. The size is taken from
// InOutBounce, which therefore has to stay the last member. A row left out would shift those after
// it and leave a null pointer at the end.
const std::array<Curve, static_cast<std::size_t>(Ease::InOutBounce) + 1>& curves() {
    static const std::array<Curve, static_cast<std::size_t>(Ease::InOutBounce) + 1> table = {
        VELMORRA_EASE(linear),
        VELMORRA_EASE(quadraticIn),   VELMORRA_EASE(quadraticOut),   VELMORRA_EASE(quadraticInOut),
        VELMORRA_EASE(cubicIn),       VELMORRA_EASE(cubicOut),       VELMORRA_EASE(cubicInOut),
        VELMORRA_EASE(quarticIn),     VELMORRA_EASE(quarticOut),     VELMORRA_EASE(quarticInOut),
        VELMORRA_EASE(quinticIn),     VELMORRA_EASE(quinticOut),     VELMORRA_EASE(quinticInOut),
        VELMORRA_EASE(sinusoidalIn),  VELMORRA_EASE(sinusoidalOut),  VELMORRA_EASE(sinusoidalInOut),
        VELMORRA_EASE(exponentialIn), VELMORRA_EASE(exponentialOut), VELMORRA_EASE(exponentialInOut),
        VELMORRA_EASE(circularIn),    VELMORRA_EASE(circularOut),    VELMORRA_EASE(circularInOut),
        VELMORRA_EASE(backIn),        VELMORRA_EASE(backOut),        VELMORRA_EASE(backInOut),
        VELMORRA_EASE(elasticIn),     VELMORRA_EASE(elasticOut),     VELMORRA_EASE(elasticInOut),
        VELMORRA_EASE(bounceIn),      VELMORRA_EASE(bounceOut),      VELMORRA_EASE(bounceInOut)};
    return table;
}

#undef VELMORRA_EASE

}  // namespace

// Progress outside 0 to 1 is held at the nearer end, so a t of 1.3 returns exactly 1.
float easeAt(Ease ease, float t) {
    const float p = std::clamp(t, 0.0f, 1.0f);
    // The ends are exact, whatever rounding a curve's formula does there.
    if (p <= 0.0f) return 0.0f;
    if (p >= 1.0f) return 1.0f;
    // The result is not clamped: the back and elastic curves pass beyond 0 or 1 on their way, and
    // callers must accept that. The index is not checked, so ease must be a declared member.
    return curves()[static_cast<std::size_t>(ease)](p);
}

}  // namespace engine

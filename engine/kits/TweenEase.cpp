#include "engine/kits/TweenEase.h"

#include <algorithm>
#include <array>
#include <cstdint>  // tweeny's headers use the fixed-width types without including this

#include <tweeny/tweeny.h>

namespace engine {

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

using Curve = tweeny::tween<float>;

template <class Easing>
Curve unitCurve(Easing easing) {
    // One point from 0 to 1; peek() reads it at any progress without stepping.
    return tweeny::from(0.0f).to(1.0f).during(1000).via(easing);
}

Curve makeCurve(Ease ease) {
    using E = tweeny::easing;
    switch (ease) {
        case Ease::Linear: return unitCurve(E::linear);
        case Ease::InQuad: return unitCurve(E::quadraticIn);
        case Ease::OutQuad: return unitCurve(E::quadraticOut);
        case Ease::InOutQuad: return unitCurve(E::quadraticInOut);
        case Ease::InCubic: return unitCurve(E::cubicIn);
        case Ease::OutCubic: return unitCurve(E::cubicOut);
        case Ease::InOutCubic: return unitCurve(E::cubicInOut);
        case Ease::InQuart: return unitCurve(E::quarticIn);
        case Ease::OutQuart: return unitCurve(E::quarticOut);
        case Ease::InOutQuart: return unitCurve(E::quarticInOut);
        case Ease::InQuint: return unitCurve(E::quinticIn);
        case Ease::OutQuint: return unitCurve(E::quinticOut);
        case Ease::InOutQuint: return unitCurve(E::quinticInOut);
        case Ease::InSine: return unitCurve(E::sinusoidalIn);
        case Ease::OutSine: return unitCurve(E::sinusoidalOut);
        case Ease::InOutSine: return unitCurve(E::sinusoidalInOut);
        case Ease::InExpo: return unitCurve(E::exponentialIn);
        case Ease::OutExpo: return unitCurve(E::exponentialOut);
        case Ease::InOutExpo: return unitCurve(E::exponentialInOut);
        case Ease::InCirc: return unitCurve(E::circularIn);
        case Ease::OutCirc: return unitCurve(E::circularOut);
        case Ease::InOutCirc: return unitCurve(E::circularInOut);
        case Ease::InBack: return unitCurve(E::backIn);
        case Ease::OutBack: return unitCurve(E::backOut);
        case Ease::InOutBack: return unitCurve(E::backInOut);
        case Ease::InElastic: return unitCurve(E::elasticIn);
        case Ease::OutElastic: return unitCurve(E::elasticOut);
        case Ease::InOutElastic: return unitCurve(E::elasticInOut);
        case Ease::InBounce: return unitCurve(E::bounceIn);
        case Ease::OutBounce: return unitCurve(E::bounceOut);
        case Ease::InOutBounce: return unitCurve(E::bounceInOut);
    }
    return unitCurve(E::linear);
}

}  // namespace

float easeAt(Ease ease, float t) {
    static const auto curves = [] {
        std::array<Curve, static_cast<std::size_t>(Ease::InOutBounce) + 1> all{};
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = makeCurve(static_cast<Ease>(i));
        return all;
    }();
    const float p = std::clamp(t, 0.0f, 1.0f);
    // The ends are exact, whatever rounding a curve's formula does there.
    if (p <= 0.0f) return 0.0f;
    if (p >= 1.0f) return 1.0f;
    return curves[static_cast<std::size_t>(ease)].peek(p);
}

}  // namespace engine

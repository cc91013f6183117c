#pragma once
// The easing curves of the tween facility, by the names scene files use
// ("linear", "easeOutBack", ...). The curves themselves come from tweeny.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce
};

template <>
struct EnumNames<Ease> {
    static const std::vector<std::pair<std::string, Ease>>& values();
};

// The curve at t (0..1, clamped): 0 at the start, 1 at the end; back and
// elastic curves overshoot in between.
float easeAt(Ease ease, float t);

}  // namespace engine

#include "engine/anim/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve AnimationCurve::linear() { return {{{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}}; }

AnimationCurve AnimationCurve::easeInOut() { return {{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}}; }

float AnimationCurve::evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    // Scenes may list keys out of order; the segment search needs them sorted.
    const bool sorted = std::is_sorted(keys.begin(), keys.end(),
                                       [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    if (!sorted) {
        AnimationCurve copy = *this;
        std::stable_sort(copy.keys.begin(), copy.keys.end(),
                         [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
        return copy.evaluate(time);
    }
    if (!(time > keys.front().time)) return keys.front().value;  // also catches NaN
    if (time >= keys.back().time) return keys.back().value;
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& a = *(next - 1);
    const CurveKey& b = *next;
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite basis; tangents are slopes in value per unit of time, so they scale with the span.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace engine

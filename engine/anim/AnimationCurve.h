#pragma once
// A curve from time to value: keys with in and out tangents, evaluated as
// cubic Hermite segments. Before the first key and after the last the curve
// holds the end values. Scenes write it as a record:
//
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
//             {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}]}
//
// Keys are kept in time order; a curve with no keys reads 0 everywhere.

#include <vector>

namespace engine {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    template <class B>
    static void reflect(B& r) {
        r.field("time", &CurveKey::time);
        r.field("value", &CurveKey::value);
        r.field("inTangent", &CurveKey::inTangent);
        r.field("outTangent", &CurveKey::outTangent);
    }
};

struct AnimationCurve {
    std::vector<CurveKey> keys;

    // v = t from (0, 0) to (1, 1).
    static AnimationCurve linear();
    // From (0, 0) to (1, 1) with zero slope at both ends: v = 3t^2 - 2t^3.
    static AnimationCurve easeInOut();

    float evaluate(float time) const;

    template <class B>
    static void reflect(B& r) {
        r.field("keys", &AnimationCurve::keys);
    }
};

}  // namespace engine

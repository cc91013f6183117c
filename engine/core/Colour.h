#pragma once
// An RGBA colour with channels 0..1. Scene files write "#rrggbb", "#rrggbbaa" or [r, g, b, a].

namespace engine {

struct Colour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    bool operator==(const Colour&) const = default;
    static Colour white() { return {1, 1, 1, 1}; }
    static Colour black() { return {0, 0, 0, 1}; }
    static Colour clear() { return {0, 0, 0, 0}; }
};

}  // namespace engine

#pragma once
// What images and text labels share: a colour (its alpha times the canvas
// groups' alphas is what shows) and whether the element stops the pointer
// (PointerTarget). A disabled graphic is neither drawn nor hit.

#include "engine/core/Colour.h"
#include "engine/core/Component.h"

namespace engine {

class Graphic : public Component {
public:
    engine::Colour Colour = engine::Colour::white();
    bool PointerTarget = true;

    float alpha() const { return Colour.a; }
    void setAlpha(float alpha);
    // The alpha it is drawn with: its colour's times its canvas groups'.
    float visibleAlpha() const;
};

}  // namespace engine

#pragma once
// A text label: its string, font size in canvas units, alignment inside its
// rectangle, colour and font (the window's default font when none is set).
// The string is the "Text" field of scene files.

#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

template <>
struct EnumNames<TextAlignment> {
    static const std::vector<std::pair<std::string, TextAlignment>>& values();
};

class Text : public Graphic {
public:
    std::string Value;
    int FontSize = 24;
    TextAlignment Alignment = TextAlignment::MiddleCenter;
    FontAsset Font;

    const std::string& text() const { return Value; }
    void setText(std::string text) { Value = std::move(text); }
};

}  // namespace engine

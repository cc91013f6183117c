#include "engine/ui/Text.h"

#include "engine/core/Registration.h"

namespace engine {

const std::vector<std::pair<std::string, TextAlignment>>& EnumNames<TextAlignment>::values() {
    static const std::vector<std::pair<std::string, TextAlignment>> names = {
        {"UpperLeft", TextAlignment::UpperLeft},     {"UpperCenter", TextAlignment::UpperCenter},
        {"UpperRight", TextAlignment::UpperRight},   {"MiddleLeft", TextAlignment::MiddleLeft},
        {"MiddleCenter", TextAlignment::MiddleCenter}, {"MiddleRight", TextAlignment::MiddleRight},
        {"LowerLeft", TextAlignment::LowerLeft},     {"LowerCenter", TextAlignment::LowerCenter},
        {"LowerRight", TextAlignment::LowerRight}};
    return names;
}

VELMORRA_REGISTER(Text) {
    type.field("Text", &Text::Value);
    // A label is drawn by rasterising its font at this size: bounded so a typo cannot ask for gigabytes.
    type.field("FontSize", &Text::FontSize, 1, 1024);
    type.field("Alignment", &Text::Alignment);
    type.field("Colour", &Text::Colour);
    type.field("Font", &Text::Font);
    type.field("PointerTarget", &Text::PointerTarget);
}

}  // namespace engine

#pragma once
// The game's version, from the project's own (CMakeLists.txt); recordings and bug reports carry it.

#include <string_view>

namespace app {

inline constexpr std::string_view kVersion = VELMORRA_VERSION;

}  // namespace app

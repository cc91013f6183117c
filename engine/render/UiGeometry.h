#pragma once
// The shapes of partly filled interface images, worked out in the image's
// unit square (0..1 on each axis, origin at the bottom left) so the window
// maps them onto the element's corners and its sprite's rectangle. Radial
// fills sweep clockwise from the edge or corner FillOrigin names; the
// triangles fan out from the sweep's centre and pass through every corner
// of the square the sweep crosses, so the covered area is exact.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Image.h"

namespace engine::render {

using UnitTriangle = std::array<glm::vec2, 3>;

// The triangles covering the filled part; empty for an amount of 0. FillMethod::None covers the square.
std::vector<UnitTriangle> fillTriangles(FillMethod method, float amount, int origin);
// The area those triangles cover (a test and overlay helper).
float coveredArea(const std::vector<UnitTriangle>& triangles);

}  // namespace engine::render

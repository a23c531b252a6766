// Triangulation of a polygon with holes by ear clipping, for the editors'
// filled polygon meshes. The polygon is a list of rings of (x, y) points:
// the first ring the outer boundary, the others holes. The result indexes the
// rings' points counted across the rings in order, three per triangle.
//
// Holes are joined to the outer ring by bridges (each hole, leftmost first,
// to the nearest visible vertex to its left), then ears are cut off; a
// uniform grid keeps the test for points inside a candidate ear local.
// Input that is not a simple polygon (self-intersections, holes outside the
// boundary, repeated or collinear points) still ends, within the arrays:
// zero-area corners are dropped and, when no proper ear is left, corners are
// cut off anyway. Rings of fewer than three distinct points, points that are
// not finite and triangles of no area give no output.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zqv {

using EarPoint = std::array<double, 2>;
using EarRing = std::vector<EarPoint>;

std::vector<uint32_t> EarClipTriangulate(const std::vector<EarRing>& rings);

}  // namespace zqv

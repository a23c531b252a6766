// The depth offset of filled polygons, switched through the device's GL
// calls, for code that keeps the GL headers out.
#pragma once

namespace zqv {

class cXD3D;

// Filled polygons drawn at their own depth again (a pass that may have
// biased them ends with this).
void DisablePolygonOffsetFill(cXD3D& device);

}  // namespace zqv

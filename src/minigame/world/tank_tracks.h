// The tank track's path and link matrices, apart from the renderer so the
// geometry can be checked on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

// The closed path around the wheels (x, y of wheels 0 to 3, y already
// lowered): the arc around wheel 3, the sagging lower run, the arc around
// wheel 0, and the upper runs by wheels 1 and 2 back to the start.
void buildTrackPath(std::vector<VECTOR3>& path, const float wx[4], const float wy[4]);
// The twenty link matrices along the path for wheel 0's angle, minus the
// track centre (whose depth is 1.5).
void trackLinkMatrices(MATRIX4 out[20], const std::vector<VECTOR3>& path, float wheelAngle, int32_t carIndex,
                       const VECTOR3& centre);

}  // namespace zqv

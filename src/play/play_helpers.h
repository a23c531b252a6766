// Small helpers of the in-game refresher and the artwork editor: a guarded
// 2D length, a three-component blend, the default colour of a named look,
// whether an atlas is ready to draw and the camera page's preview orbit on
// a playfield.
#pragma once

#include <string>

#include "math/vector.h"

namespace zqv {

class cManAtlasMap;

// sqrt(x x + y y), or the squared sum itself at or below kLengthGuard (so
// (0, 0) gives 0 without a square root of zero).
float Length2(float x, float y);
// a + (b - a) t per component.
VECTOR3 Lerp3(const VECTOR3& a, const VECTOR3& b, float t);
// Mid grey, opaque, whatever the name.
VECTOR4 DefaultGrey(const std::string& name);
// Under the manager's lock: an atlas of that name is registered and not
// marked for collection.
bool IsAtlasPresent(cManAtlasMap* atlases, const std::string& name);

// The camera page's preview ball at (x, z) of its orbit, which spans x -30
// to 30 and z -50 to 60, a full-size playfield. When the orbit does not lie
// inside the playfield's box (x and z of low and high, a ball's width in
// from the edges) it is scaled into it about the box's centre; otherwise
// the point is kept.
VECTOR3 FitPreviewOrbit(float x, float z, const VECTOR3& low, const VECTOR3& high);

}  // namespace zqv

// Small helpers of the in-game refresher and the artwork editor: a guarded
// 2D length, a three-component blend, the default colour of a named look
// and whether an atlas is ready to draw.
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

}  // namespace zqv

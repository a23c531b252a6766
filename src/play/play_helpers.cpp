#include "play/play_helpers.h"

#include <cmath>

#include "draw2d/atlas_map.h"

namespace zqv {

float Length2(float x, float y) {
  const float sq = x * x + y * y;
  return static_cast<double>(sq) > kLengthGuard ? std::sqrt(sq) : sq;
}

VECTOR3 Lerp3(const VECTOR3& a, const VECTOR3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

VECTOR4 DefaultGrey(const std::string&) { return {0.5f, 0.5f, 0.5f, 1.0f}; }

bool IsAtlasPresent(cManAtlasMap* atlases, const std::string& name) {
  if (atlases == nullptr) return false;
  bool present = false;
  atlases->ForEach([&](cAtlasMap* atlas) {
    if (atlas->GetName() != name) return true;
    present = !atlas->IsMarkedForClearUp();
    return false;
  });
  return present;
}

}  // namespace zqv

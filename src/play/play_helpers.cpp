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

VECTOR3 FitPreviewOrbit(float x, float z, const VECTOR3& low, const VECTOR3& high) {
  constexpr float kOrbitX[2] = {-30.0f, 30.0f};
  constexpr float kOrbitZ[2] = {-50.0f, 60.0f};
  constexpr float kBallWidth = 2.0f;
  const float left = low.x + kBallWidth, right = high.x - kBallWidth;
  const float near = low.z + kBallWidth, far = high.z - kBallWidth;
  const bool fits = left <= kOrbitX[0] && right >= kOrbitX[1] && near <= kOrbitZ[0] && far >= kOrbitZ[1];
  // No box (a table without a playfield mesh) keeps the orbit as it is.
  if (fits || right <= left || far <= near) return VECTOR3{x, 0.0f, z};
  const auto fit = [](float v, const float(&orbit)[2], float from, float to) {
    const float t = (v - orbit[0]) / (orbit[1] - orbit[0]);
    return from + t * (to - from);
  };
  return VECTOR3{fit(x, kOrbitX, left, right), 0.0f, fit(z, kOrbitZ, near, far)};
}

}  // namespace zqv

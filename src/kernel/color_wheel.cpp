#include "kernel/color_wheel.h"

#include <cmath>

namespace zqv {

void hueToRgb(double hue, float rgb[3]) {
  static constexpr float kStops[6][3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}};
  double t = std::isfinite(hue) ? hue - std::floor(hue) : 0.0;
  if (t >= 1.0) t = 0.0;
  const double s = t * 6.0;
  int index = static_cast<int>(s);
  if (index > 5) index = 5;
  const float f = static_cast<float>(s - index);
  const float* from = kStops[index];
  const float* to = kStops[(index + 1) % 6];
  for (int c = 0; c < 3; ++c) rgb[c] = from[c] + (to[c] - from[c]) * f;
}

}  // namespace zqv

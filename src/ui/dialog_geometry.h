// The small value types of the control framework: screen rectangles, points,
// colours on the 0..255 scale and pixel dimensions.
#pragma once

#include <cstdint>

namespace zqv {

// A rectangle (left, top, right, bottom); in screen units unless said otherwise.
struct sDialogRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool IsZero() const { return left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f; }
};

struct sDialogPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// Red, green, blue and alpha on a 0..255 scale.
struct sDialogColor {
  float r = 255.0f;
  float g = 255.0f;
  float b = 255.0f;
  float a = 255.0f;
};

// Units and sizes of a pixel-sized control, as GetPixelSettings returns them.
struct sPixelDimension {
  float unitX = 0.0f;
  float unitY = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// A colour of the 0..255 scale as the sprites take it, 0xAABBGGRR; each
// component truncated and held within 0..255 (not-a-number gives 0).
inline uint32_t PackDialogColour(const sDialogColor& c) {
  auto byte = [](float value) -> uint32_t {
    if (!(value > 0.0f)) return 0;
    return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
  };
  return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// A division that gives 0 for a zero divisor: the layout's conversions never
// produce infinities from an empty parent.
inline float SafeDivide(float value, float divisor) { return divisor != 0.0f ? value / divisor : 0.0f; }

}  // namespace zqv

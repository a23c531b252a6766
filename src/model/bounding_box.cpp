#include "model/bounding_box.h"

#include <algorithm>
#include <cfloat>

namespace zqv {

void sBoundingBox::Reset() {
  Recompute = true;
  Min = {FLT_MAX, FLT_MAX, FLT_MAX};
  Max = {FLT_MIN, FLT_MIN, FLT_MIN};
  Center = {0, 0, 0};
  Size = {0, 0, 0};
}

void sBoundingBox::Set(VECTOR3 minimum, VECTOR3 maximum) {
  Min = minimum;
  Max = maximum;
  Center = {0, 0, 0};
  Size = {0, 0, 0};
  Recompute = true;
}

void sBoundingBox::Copy(const sBoundingBox& source) {
  Center = {0, 0, 0};
  Size = {0, 0, 0};
  Min = source.Min;
  Max = source.Max;
  Recompute = source.Recompute;
  if (!Recompute) {
    Center = source.Center;
    Size = source.Size;
  }
}

void sBoundingBox::Transform(const MATRIX4& m) {
  const float lo[3] = {Min.x, Min.y, Min.z};
  const float hi[3] = {Max.x, Max.y, Max.z};
  float outLo[3], outHi[3];
  // Per output axis, each input axis contributes its smaller and larger
  // product: exact for the box of the eight transformed corners.
  for (int i = 0; i < 3; ++i) {
    outLo[i] = outHi[i] = m.m[12 + i];
    for (int j = 0; j < 3; ++j) {
      const float a = m.m[4 * j + i] * lo[j];
      const float b = m.m[4 * j + i] * hi[j];
      outLo[i] += std::min(a, b);
      outHi[i] += std::max(a, b);
    }
  }
  Min = {outLo[0], outLo[1], outLo[2]};
  Max = {outHi[0], outHi[1], outHi[2]};
  Recompute = true;
}

void sBoundingBox::Refresh() {
  if (!Recompute) return;
  Size = Max.Sub(Min);
  Center = {(Min.x + Max.x) * 0.5f, (Min.y + Max.y) * 0.5f, (Min.z + Max.z) * 0.5f};
  Recompute = false;
}

const VECTOR3& sBoundingBox::GetCenter() {
  Refresh();
  return Center;
}

const VECTOR3& sBoundingBox::GetSize() {
  Refresh();
  return Size;
}

}  // namespace zqv

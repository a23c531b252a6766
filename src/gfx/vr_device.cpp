#include "gfx/vr_device.h"

namespace zqv {

VECTOR3 EyePositionOfView(const MATRIX4& view) {
  // Only the upper 3 x 3 is inverted: a view is affine.
  const float* m = view.m;
  const float a = m[0], b = m[1], c = m[2];
  const float d = m[4], e = m[5], f = m[6];
  const float g = m[8], h = m[9], i = m[10];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (det == 0.0f) return {0.0f, 0.0f, 0.0f};
  const float inv[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                        (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                        (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
  const float tx = m[12], ty = m[13], tz = m[14];
  return {-(tx * inv[0] + ty * inv[3] + tz * inv[6]), -(tx * inv[1] + ty * inv[4] + tz * inv[7]),
          -(tx * inv[2] + ty * inv[5] + tz * inv[8])};
}

void cNullVRDevice::SetEyeOverride(const MATRIX4& left, const MATRIX4& right) {
  m_overrideView[0] = left;
  m_overrideView[1] = right;
  m_overridePosition[0] = EyePositionOfView(left);
  m_overridePosition[1] = EyePositionOfView(right);
  eyeOverrideActive = true;
}

void cNullVRDevice::SetProjectionOverride(const MATRIX4& left, const MATRIX4& right) {
  m_overrideProjection[0] = left;
  m_overrideProjection[1] = right;
  projectionOverrideActive = true;
}

void cNullVRDevice::SetLiveEye(int32_t eye, const MATRIX4& view, const MATRIX4& projection) {
  m_view[Eye(eye)] = view;
  m_projection[Eye(eye)] = projection;
  m_position[Eye(eye)] = EyePositionOfView(view);
}

}  // namespace zqv

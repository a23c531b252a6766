// Screen units and pixels of the current view, shared by the 2D drawing
// code: the view's size (1 x 1 without a render device) and snapping to
// whole pixels.
#pragma once

#include <cmath>

#include "gfx/render_device.h"
#include "kernel/kernel.h"

namespace zqv {

inline void ViewSizeOf(const cXKernel* kernel, float* width, float* height) {
  const cXD3D* device = kernel != nullptr ? kernel->m_d3d : nullptr;
  *width = device != nullptr ? static_cast<float>(device->GetViewWidth()) : 1.0f;
  *height = device != nullptr ? static_cast<float>(device->GetViewHeight()) : 1.0f;
  if (*width <= 0.0f) *width = 1.0f;
  if (*height <= 0.0f) *height = 1.0f;
}

// The nearest whole pixel of a position in screen units, in screen units.
inline float SnapToPixel(float value, float size) { return std::floor(value * size + 0.5f) / size; }

}  // namespace zqv

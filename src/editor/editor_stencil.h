// The stencil set-up both editors' contour passes use: keep on a failed
// stencil or depth test, write the reference where a pixel passes.
#pragma once

#include <cstdint>

#include "gfx/render_device.h"

namespace zqv::editor_stencil {

// Function codes of the render device (GL_NEVER + code).
constexpr int32_t kNever = 0;
constexpr int32_t kNotEqual = 5;
constexpr int32_t kAlways = 7;
// Operation codes: keep and replace.
constexpr int32_t kKeep = 0;
constexpr int32_t kReplace = 2;

inline void Set(cXD3D* device, int32_t function, int32_t reference = 1) {
  device->SetRenderState(CXD3D_RS_STENCILFAIL, kKeep);
  device->SetRenderState(CXD3D_RS_STENCILZFAIL, kKeep);
  device->SetRenderState(CXD3D_RS_STENCILPASS, kReplace);
  device->SetRenderState(CXD3D_RS_STENCILFUNC, function);
  device->SetRenderState(CXD3D_RS_STENCILREF, reference);
  device->SetRenderState(CXD3D_RS_STENCILOP, 1);  // applies the three and the function
}

}  // namespace zqv::editor_stencil

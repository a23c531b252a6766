#include "gfx/draw_device.h"

#include <GL/glew.h>

#include "gfx/gl_calls.h"
#include "kernel/kernel.h"
#include "kernel/window.h"

namespace zqv {

namespace {

iDrawDevice* g_drawDevice = nullptr;

sWindowSettings* DrawDeviceWindowSettings() {
  cXWindow* windows = GetKernel()->m_window;
  return windows != nullptr ? windows->GetWindowSettings() : nullptr;
}

}  // namespace

iDrawDevice& GetDrawDevice() {
  static cDirectDrawDevice direct;
  return g_drawDevice != nullptr ? *g_drawDevice : direct;
}

void SetDrawDevice(iDrawDevice* device) { g_drawDevice = device; }

cGLCalls& cDirectDrawDevice::GL() { return cGLCalls::Real(); }

void cDirectDrawDevice::SetRenderState(int32_t state, int32_t value) { Apply(state, value, true); }

void cDirectDrawDevice::UnsetRenderState(int32_t state, int32_t value) { Apply(state, value, false); }

int32_t cDirectDrawDevice::GetRenderState(int32_t state) {
  return state >= 0 && state < kStateCount ? m_states[state] : 0;
}

void cDirectDrawDevice::Apply(int32_t state, int32_t value, bool set) {
  if (state < 0 || state >= kStateCount) return;
  m_states[state] = value;
  cGLCalls& gl = GL();
  switch (state) {
    case kStateVertexAttrib:
      if (set && value >= 0) {
        gl.EnableVertexAttribArray(static_cast<uint32_t>(value));
      } else if (value >= 0) {
        gl.DisableVertexAttribArray(static_cast<uint32_t>(value));
      } else {
        int32_t count = 0;
        gl.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
        for (int32_t i = 0; i < count; ++i) gl.DisableVertexAttribArray(static_cast<uint32_t>(i));
      }
      break;
    case kStateArrayBuffer: gl.BindBuffer(GL_ARRAY_BUFFER, set ? static_cast<uint32_t>(value) : 0); break;
    case kStateElementBuffer: gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, set ? static_cast<uint32_t>(value) : 0); break;
    case kStateVertexArray: gl.BindVertexArray(set ? static_cast<uint32_t>(value) : 0); break;
    default: break;
  }
}

int32_t cDirectDrawDevice::GetGLVersion() {
  if (m_glVersion < 0) {
    int32_t major = 0;
    int32_t minor = 0;
    GL().GetIntegerv(GL_MAJOR_VERSION, &major);
    GL().GetIntegerv(GL_MINOR_VERSION, &minor);
    m_glVersion = major * 100 + minor * 10;
  }
  return m_glVersion;
}

void cDirectDrawDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  GL().Viewport(x, y, width, height);
  glDepthRange(0.0, 1.0);
}

int32_t cDirectDrawDevice::GetBackBufferWidth() {
  const sWindowSettings* settings = DrawDeviceWindowSettings();
  return settings != nullptr ? settings->width : 0;
}

int32_t cDirectDrawDevice::GetBackBufferHeight() {
  const sWindowSettings* settings = DrawDeviceWindowSettings();
  return settings != nullptr ? settings->height : 0;
}

const void* cDirectDrawDevice::GetCurrentWindow() {
  cXWindow* windows = GetKernel()->m_window;
  return windows != nullptr ? windows->GetCurrentWindow() : nullptr;
}

}  // namespace zqv

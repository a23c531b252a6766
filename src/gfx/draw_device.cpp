#include "gfx/draw_device.h"

#include <GL/glew.h>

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

void cDirectDrawDevice::SetRenderState(int32_t state, int32_t value) { Apply(state, value, true); }

void cDirectDrawDevice::UnsetRenderState(int32_t state, int32_t value) { Apply(state, value, false); }

int32_t cDirectDrawDevice::GetRenderState(int32_t state) {
  return state >= 0 && state < kStateCount ? m_states[state] : 0;
}

void cDirectDrawDevice::Apply(int32_t state, int32_t value, bool set) {
  if (state < 0 || state >= kStateCount) return;
  m_states[state] = value;
  switch (state) {
    case kStateVertexAttrib:
      if (set && value >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(value));
      } else if (value >= 0) {
        glDisableVertexAttribArray(static_cast<GLuint>(value));
      } else {
        GLint count = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
        for (GLint i = 0; i < count; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
      }
      break;
    case kStateArrayBuffer:
      glBindBuffer(GL_ARRAY_BUFFER, set ? static_cast<GLuint>(value) : 0);
      break;
    case kStateElementBuffer:
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, set ? static_cast<GLuint>(value) : 0);
      break;
    case kStateVertexArray:
      glBindVertexArray(set ? static_cast<GLuint>(value) : 0);
      break;
    default:
      break;
  }
}

int32_t cDirectDrawDevice::GetGLVersion() {
  if (m_glVersion < 0) {
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    m_glVersion = major * 100 + minor * 10;
  }
  return m_glVersion;
}

void cDirectDrawDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  glViewport(x, y, width, height);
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

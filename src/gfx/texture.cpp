#include "gfx/texture.h"

#include <GL/glew.h>

#include "gfx/render_device.h"
#include "kernel/debug.h"

namespace zqv {

cTexture::~cTexture() {
  if (m_glName == 0) return;
  cXScopedLock guard(cXD3D::GetLock());
  glDeleteTextures(1, &m_glName);
}

// No image format can be read yet, so every file load fails the way a
// missing file does.
int32_t cTexture::LoadFile(const char* folder, const char* name, int32_t loadFlags) {
  (void)folder;
  (void)loadFlags;
  XLog(LOG_ERROR, "cTexture", "Load failed [%s]", name != nullptr ? name : "");
  return 0;
}

int32_t cTexture::LoadCube(const char* folder, const char* name, int32_t loadFlags) {
  (void)folder;
  (void)loadFlags;
  XLog(LOG_FATAL, "cTexture", "Load failed [%s]", name != nullptr ? name : "");
  return 0;
}

int32_t cTexture::CreateEmpty(int32_t format, int32_t width, int32_t height, const std::string& name) {
  (void)name;
  m_kind = format;
  m_width = width;
  m_height = height;
  return 1;
}

bool cTexture::IsCube() const { return m_kind == 5 || m_kind == 10; }

bool cTexture::SetPixels(const uint8_t* rgba, int32_t width, int32_t height) {
  if (rgba == nullptr || width <= 0 || height <= 0 || width != m_width || height != m_height) {
    XLog(LOG_ERROR, "cTexture", "SetPixels refused [%s]: %dx%d for a %dx%d texture", GetName().c_str(), width, height,
         m_width, m_height);
    return false;
  }
  m_pendingPixels.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return true;
}

void cTexture::Update() {
  if (m_pendingPixels.empty()) return;
  cXScopedLock guard(cXD3D::GetLock());
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  if (m_glName == 0) {
    glGenTextures(1, &m_glName);
    glBindTexture(GL_TEXTURE_2D, m_glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glBindTexture(GL_TEXTURE_2D, m_glName);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_pendingPixels.data());
  // The device keeps track of what its stages bind: leave the unit as it was.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  m_pendingPixels.clear();
  m_pendingPixels.shrink_to_fit();
}

}  // namespace zqv

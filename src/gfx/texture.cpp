#include "gfx/texture.h"

#include "kernel/debug.h"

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

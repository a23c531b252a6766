#include "gfx/texture.h"

#include "gfx/image/image_record.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

cTexture::cTexture() {
  cXKernel* kernel = GetKernel();
  m_manager = kernel != nullptr ? kernel->m_manTexture : nullptr;
}

cTexture::~cTexture() = default;

int32_t cTexture::LoadFile(const char* folder, const char* name, int32_t memoryType) {
  m_textureGL = std::make_unique<cTextureGL>(GetKernel(), TextOf(name), memoryType);
  for (int32_t kind = 1; kind <= TEXTURE_FILE_HDR; ++kind) {
    if (m_textureGL->Load(TextOf(folder), TextOf(name), kind) != 0) {
      m_kind = TEXTURE_FORMAT_IMAGE;
      return 1;
    }
  }
  XLog(LOG_ERROR, "cTexture", "Load failed [%s]", TextOf(name).c_str());
  return 0;
}

// One cTextureGL serves every kind, so faces read by one kind stay and make
// the later kinds fail as well.
int32_t cTexture::LoadCube(const char* folder, const char* name, int32_t memoryType) {
  m_textureGL = std::make_unique<cTextureGL>(GetKernel(), TextOf(name), memoryType);
  for (int32_t kind = 1; kind <= TEXTURE_FILE_HDR; ++kind) {
    if (m_textureGL->LoadCube(TextOf(folder), TextOf(name), kind) != 0) {
      m_kind = TEXTURE_FORMAT_CUBE_FILES;
      return 1;
    }
  }
  XLog(LOG_FATAL, "cTexture", "Load failed [%s]", TextOf(name).c_str());
  return 0;
}

int32_t cTexture::Create(int32_t format, int32_t width, int32_t height, const std::string& name) {
  m_textureGL = std::make_unique<cTextureGL>(GetKernel(), name, TEXTURE_MEM_FREE);
  m_textureGL->Create(format, width, height, name);
  m_kind = format;
  return 1;
}

// The file goes into a new record; the old one is dropped only once the
// new one has loaded, so a missing or broken file keeps the old picture.
int32_t cTexture::Reload(const char* folder, const char* name, int32_t memoryType) {
  int32_t magnification = 0;
  int32_t minification = 0;
  int32_t wrap = 1;
  if (m_textureGL != nullptr) {
    magnification = m_textureGL->GetMagFilter();
    minification = m_textureGL->GetMinFilter();
    wrap = m_textureGL->GetWrap();
  }
  std::unique_ptr<cTextureGL> old = std::move(m_textureGL);
  const int32_t result =
      m_kind == TEXTURE_FORMAT_CUBE_FILES ? LoadCube(folder, name, memoryType) : LoadFile(folder, name, memoryType);
  if (result == 0) {
    m_textureGL = std::move(old);
    XLog(LOG_ERROR, "cTexture", "Reload failed [%s], the old picture stays", TextOf(name).c_str());
    return result;
  }
  m_textureGL->SetFilter(magnification, minification, false);
  m_textureGL->SetWrap(wrap, false);
  return result;
}

int32_t cTexture::ReloadFromSource() {
  if (m_kind != TEXTURE_FORMAT_IMAGE || (GetFolder().empty() && GetName().empty())) return 0;
  const std::string folder = GetFolder();
  const std::string name = GetName();
  Reload(folder.c_str(), name.c_str(), GetCreationValue());
  return 0;
}

int32_t cTexture::Save(const char* folder, const char* name) {
  return m_textureGL != nullptr ? m_textureGL->Save(TextOf(folder), TextOf(name)) : 0;
}

void cTexture::Update() {
  if (m_textureGL != nullptr) m_textureGL->Upload();
}

int32_t cTexture::GetWidth() const { return m_textureGL != nullptr ? m_textureGL->GetWidth(0) : 0; }

int32_t cTexture::GetHeight() const { return m_textureGL != nullptr ? m_textureGL->GetHeight(0) : 0; }

int32_t cTexture::GetBitsPerPixel() const { return m_textureGL != nullptr ? m_textureGL->GetBitsPerPixel() : 0; }

bool cTexture::IsCube() const { return m_textureGL != nullptr && m_textureGL->IsCube(); }

uint32_t cTexture::GetGLName() const { return m_textureGL != nullptr ? m_textureGL->GetHandle() : 0; }

uint32_t cTexture::GetPixel(float x, float y, bool normalised) {
  if (m_textureGL == nullptr) return 0;
  if (normalised) {
    x *= static_cast<float>(GetWidth());
    y *= static_cast<float>(GetHeight());
  }
  return m_textureGL->GetPixel(x, y);
}

uint8_t* cTexture::Lock(int32_t mode) { return m_textureGL != nullptr ? m_textureGL->Lock(mode, 0) : nullptr; }

int32_t cTexture::Unlock() { return m_textureGL != nullptr ? m_textureGL->Unlock() : 0; }

int32_t cTexture::GetMaxLevel() const { return m_textureGL != nullptr ? m_textureGL->GetLevelCount() - 1 : -1; }

void cTexture::SetBaseLevel(int32_t level) {
  if (m_textureGL != nullptr) m_textureGL->SetBaseLevel(level, false);
}

void cTexture::SetFilter(int32_t magnification, int32_t minification) {
  if (m_textureGL != nullptr) m_textureGL->SetFilter(magnification, minification, false);
}

void cTexture::SetWrap(int32_t mode) {
  if (m_textureGL != nullptr) m_textureGL->SetWrap(mode, false);
}

void cTexture::SetAnisotropy(int32_t value) {
  if (m_textureGL != nullptr) m_textureGL->SetAnisotropy(value, false);
}

}  // namespace zqv

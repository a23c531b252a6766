#include "gfx/texture_manager.h"

#include "gfx/render_device.h"
#include "kernel/kernel.h"

namespace zqv {

cManTexture::cManTexture() : cManagerThreadSafe<cTexture>(COLLECT_TEXTURES) {}

// Collected here, while OnDelete is still this class's.
cManTexture::~cManTexture() { Shutdown(); }

cTexture* cManTexture::Get(const std::string& folder, const std::string& name, int32_t loadFlags, int32_t kind,
                           bool cube) {
  return GetOrLoad(folder, name, name, loadFlags, kind, cube);
}

cTexture* cManTexture::GetOrLoad(const std::string& folder, const std::string& fileName, const std::string& key,
                                 int32_t loadFlags, int32_t kind, bool cube) {
  cTexture* texture = nullptr;
  if (!BeginLoad(key, texture, kind, [](cTexture*) { return false; })) return texture;

  texture = new cTexture();
  bool loaded = false;
  for (const std::string& from : GetLoadFolders(folder)) {
    int32_t result = cube ? texture->LoadCube(from.c_str(), fileName.c_str(), loadFlags)
                          : texture->LoadFile(from.c_str(), fileName.c_str(), loadFlags);
    if (result != 0) {
      loaded = true;
      break;
    }
  }
  FinishLoad(folder, key, texture, kind, loadFlags, !loaded);
  return texture;
}

cTexture* cManTexture::Create(const std::string& name, int32_t format, int32_t width, int32_t height, int32_t kind) {
  cTexture* texture = nullptr;
  auto otherSize = [width, height](cTexture* existing) {
    return existing->GetWidth() != width || existing->GetHeight() != height;
  };
  if (!BeginLoad(name, texture, kind, otherSize)) return texture;

  texture = new cTexture();
  texture->Create(format, width, height, name);
  FinishLoad(std::string(), name, texture, kind, 0, false);
  return texture;
}

// The render device's texture stages let go of the texture before it goes.
void cManTexture::OnDelete(cTexture* texture) {
  cXKernel* kernel = GetKernel();
  if (kernel != nullptr && kernel->m_d3d != nullptr) kernel->m_d3d->UnbindTexture(texture);
}

}  // namespace zqv

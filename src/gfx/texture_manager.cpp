#include "gfx/texture_manager.h"

#include <GL/glew.h>

#include "gfx/gl_calls.h"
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

int32_t cManTexture::GetMaxTextureSize() {
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel != nullptr ? kernel->m_d3d : nullptr;
  switch (device != nullptr ? device->GetDeviceId() : CXD3D_DEVICEID_UNKNOW) {
    case CXD3D_DEVICEID_UNKNOW:
    case CXD3D_DEVICEID_X360: return 8192;
    case CXD3D_DEVICEID_PC:
      if (m_glMaxTextureSize == 0) device->GL().GetIntegerv(GL_MAX_TEXTURE_SIZE, &m_glMaxTextureSize);
      return m_glMaxTextureSize;
    case CXD3D_DEVICEID_WII:
    case CXD3D_DEVICEID_PS3:
    case CXD3D_DEVICEID_IPAD:
    case CXD3D_DEVICEID_IPHONE:
    case CXD3D_DEVICEID_IPHONE3GS:
    case CXD3D_DEVICEID_IPHONE4:
    case CXD3D_DEVICEID_IPOD3:
    case CXD3D_DEVICEID_IPOD4:
    case CXD3D_DEVICEID_IPOD5: return 2048;
    case CXD3D_DEVICEID_IPAD2:
    case CXD3D_DEVICEID_IPAD3:
    case CXD3D_DEVICEID_IPAD4:
    case CXD3D_DEVICEID_IPHONE4S:
    case CXD3D_DEVICEID_IPHONE5: return 4096;
    case CXD3D_DEVICEID_PSP: return 512;
    default: return 0;
  }
}

// The render device's texture stages let go of the texture before it goes.
void cManTexture::OnDelete(cTexture* texture) {
  cXKernel* kernel = GetKernel();
  if (kernel != nullptr && kernel->m_d3d != nullptr) kernel->m_d3d->UnbindTexture(texture);
}

}  // namespace zqv

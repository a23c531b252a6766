#include "gfx/camera_feed.h"

#include "gfx/image/image_record.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"

namespace zqv {

cXCameraFeed::cXCameraFeed(cXKernel* kernel) {
  cManTexture* textures = kernel != nullptr ? kernel->m_manTexture : nullptr;
  if (textures == nullptr) return;
  m_camera = textures->Create("_Camera", TEXTURE_FORMAT_RGBA8, 0, 0, MANAGER_STATIC);
  m_photo = textures->Create("_CameraPhoto", TEXTURE_FORMAT_RGBA8, 0, 0, MANAGER_STATIC);
}

int32_t cXCameraFeed::Init() { return 0; }

}  // namespace zqv

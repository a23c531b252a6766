// The camera-feed component (kernel flag 0x80000): it reserves the textures
// "_Camera" (the live picture) and "_CameraPhoto" (a taken photo) for images
// from a device camera. Nothing fills them: there is no capture path, and
// the application leaves the flag clear, so users of the two names must
// cope with their absence.
#pragma once

#include <cstdint>

namespace zqv {

class cXKernel;
class cTexture;

class cXCameraFeed {
 public:
  // Makes both textures through the kernel's texture manager (format 1,
  // 0 x 0, static); they belong to the manager and are never released here.
  explicit cXCameraFeed(cXKernel* kernel);
  // Run by the render device's start-up; 0.
  int32_t Init();

  cTexture* GetCameraTexture() const { return m_camera; }
  cTexture* GetPhotoTexture() const { return m_photo; }

 private:
  cTexture* m_camera = nullptr;
  cTexture* m_photo = nullptr;
};

}  // namespace zqv

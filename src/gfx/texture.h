// The texture the rest of the engine holds: a managed resource of the
// texture manager, shared by name and reference count. It owns one
// cTextureGL and forwards to it: loads from one image file or six cube-face
// files, creates empty textures, reloads, saves, and the size, sampling,
// lock and pixel operations. Setters only store; Update (which the render
// device runs before every bind) uploads and applies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/device_resources.h"
#include "gfx/resource_manager.h"
#include "gfx/texture_gl.h"

namespace zqv {

class cManTexture;

class cTexture : public cManagerEx<TEXTURE_MEM_TYPE, cTexture>, public iDeviceTexture {
 public:
  cTexture();  // kind 14, no GL texture, static
  ~cTexture() override;

  // One image file: DDS, PNG, TGA, then HDR; the kind becomes 0. A failure
  // logs "Load failed [name]" once (ERROR). memoryType: TEXTURE_MEM_TYPE.
  int32_t LoadFile(const char* folder, const char* name, int32_t memoryType);
  // Six files name + "_c00" to "_c05" of one kind; the kind becomes 11. A
  // failure logs "Load failed [name]" at FATAL.
  int32_t LoadCube(const char* folder, const char* name, int32_t memoryType);
  // Empty images of a TEXTURE_FORMAT (5 and 10 are cubes); the kind becomes
  // the format. Made once, right after construction.
  int32_t Create(int32_t format, int32_t width, int32_t height, const std::string& name);
  // Loads again (a cube as a cube), keeping the filters and the wrap mode.
  int32_t Reload(const char* folder, const char* name, int32_t memoryType);
  // Reload from the folder, name and memory type it was registered with;
  // only for kind 0. Always 0.
  int32_t ReloadFromSource();
  int32_t Save(const char* folder, const char* name);

  // Uploads pending pixels and parameters (cTextureGL::Upload).
  void Update() override;
  cTextureGL* GetTextureGL() const { return m_textureGL.get(); }
  int32_t GetKind() const { return m_kind; }
  // The current face's level 0; 0 without images.
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int32_t GetBitsPerPixel() const;
  bool IsCube() const override;
  uint32_t GetGLName() const override;
  // normalised: x and y are fractions of the width and height.
  uint32_t GetPixel(float x, float y, bool normalised);
  uint8_t* Lock(int32_t mode);
  int32_t Unlock();
  int32_t GetMaxLevel() const;
  void SetBaseLevel(int32_t level);
  void SetFilter(int32_t magnification, int32_t minification);
  void SetWrap(int32_t mode);
  void SetAnisotropy(int32_t value);

  cManTexture* GetManager() const { return m_manager; }

 private:
  cManTexture* m_manager = nullptr;
  int32_t m_kind = 14;
  std::unique_ptr<cTextureGL> m_textureGL;
};

}  // namespace zqv

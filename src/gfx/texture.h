// A managed texture. So far: the size and format of a texture made in
// memory, and RGBA pixels handed over in memory, uploaded into an OpenGL
// texture when the render device binds it. Image files come later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/device_resources.h"
#include "gfx/resource_manager.h"

namespace zqv {

// The family tag of textures and atlas maps in their managers.
enum TEXTURE_MEM_TYPE : int32_t {};

class cTexture : public cManagerEx<TEXTURE_MEM_TYPE, cTexture>, public iDeviceTexture {
 public:
  cTexture() = default;  // empty, static
  // Deletes the OpenGL texture, under the render-device lock.
  ~cTexture() override;

  // Load one image file, or the six faces of a cube; non-zero on success.
  int32_t LoadFile(const char* folder, const char* name, int32_t loadFlags);
  int32_t LoadCube(const char* folder, const char* name, int32_t loadFlags);

  // Makes empty storage of a format code (1 colour, 2 float colour, 4 16-bit
  // colour, 5 colour cube, 7 16-bit depth, 8 24-bit depth, 9 24-bit depth
  // with 8-bit stencil, 10 depth cube); the kind becomes the format code.
  int32_t CreateEmpty(int32_t format, int32_t width, int32_t height, const std::string& name);

  // The format code of a created texture; 14 before anything was made.
  int32_t GetKind() const { return m_kind; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  bool IsCube() const override;

  // Keeps width x height RGBA8 pixels (rows bottom up) for the next bind;
  // false when the size does not match the texture's.
  bool SetPixels(const uint8_t* rgba, int32_t width, int32_t height);
  // Creates the OpenGL texture and uploads pending pixels; the render device
  // calls it before every bind.
  void Update() override;
  uint32_t GetGLName() const override { return m_glName; }

 private:
  int32_t m_kind = 14;
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::vector<uint8_t> m_pendingPixels;
  uint32_t m_glName = 0;
};

}  // namespace zqv

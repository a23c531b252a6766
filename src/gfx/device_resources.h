// What the render device needs of the textures and render targets it binds.
// The device only binds, unbinds and asks; the classes that own the GL
// objects (the texture and render-target managers' resources) implement
// these, and the device falls back to its own back-buffer target while no
// render-target manager gives it one.
#pragma once

#include <cstdint>

namespace zqv {

class cXD3D;

class iRenderTarget {
 public:
  virtual ~iRenderTarget() = default;
  // Binds the target's framebuffer and reports its size through
  // cXD3D::OnTargetBound.
  virtual void Bind(cXD3D* device) = 0;
  // Resolves a multisampled target into its textures and unbinds it.
  virtual void Unbind(cXD3D* device) = 0;
  // True when drawing into the target needs the projection flipped.
  virtual bool IsFlipped() const = 0;
  // The framebuffer and depth render-buffer names (0 keeps the current one),
  // the size and two further values.
  virtual void SetFramebuffer(uint32_t framebuffer, uint32_t depthBuffer, int32_t width, int32_t height, int32_t a,
                              int32_t b) = 0;
};

class iDeviceTexture {
 public:
  virtual ~iDeviceTexture() = default;
  // Uploads pending pixel data; called before every bind.
  virtual void Update() = 0;
  // Cube textures bind to GL_TEXTURE_CUBE_MAP, the others to GL_TEXTURE_2D.
  virtual bool IsCube() const = 0;
  // The OpenGL texture name.
  virtual uint32_t GetGLName() const = 0;
};

// Counts texture names made or deleted in this process. Deleting a bound
// name unbinds it, so a cache of what each stage holds is only good while
// this has not moved since it bound the stage.
uint32_t TextureNameGeneration();
void NoteTextureNameChange();

// A texture whose bindless handle is resident.
class iResidentTexture {
 public:
  virtual ~iResidentTexture() = default;
  // Makes the handle non-resident; it may call cXD3D::ForgetResident.
  virtual void MakeNonResident() = 0;
};

}  // namespace zqv

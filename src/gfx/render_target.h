// A managed render target: an OpenGL framebuffer whose colour and depth
// attachments are textures, so that what was drawn can be sampled
// afterwards. It may render multisampled into a second framebuffer and
// resolve into the first when unbound, render into any face of a cube, and
// read single pixels back. A target without textures stands for a
// framebuffer given from outside: the window's back buffer (framebuffer 0).
#pragma once

#include <cstdint>
#include <string>

#include "gfx/device_resources.h"
#include "gfx/resource_manager.h"

namespace zqv {

class cTexture;
class cManRenderTarget;
class cXD3D;
class cGLCalls;

// The family tag of render targets in their manager.
enum RENDERTARGET_MEM_TYPE : int32_t {};

class cRenderTarget : public cManagerEx<RENDERTARGET_MEM_TYPE, cRenderTarget>, public iRenderTarget {
 public:
  // Takes one reference on each texture given, becomes the owner of the
  // colour and depth textures' GL side, uploads them and builds the
  // framebuffer (a 16-bit depth renderbuffer when there is no depth
  // texture). An incomplete framebuffer is logged and the target used all
  // the same. Without any texture the target is external.
  cRenderTarget(cManRenderTarget* manager, cTexture* colour, cTexture* depth, cTexture* colour2, cTexture* colour3);
  // Deletes its GL objects and releases its four references; when it owns
  // its textures it also hands the colour and depth texture to the texture
  // manager's clean-up.
  ~cRenderTarget() override;

  // A non-zero framebuffer or renderbuffer replaces the stored one; the size
  // and the two further values are always stored.
  void SetFramebuffer(uint32_t framebuffer, uint32_t renderbuffer, int32_t width, int32_t height, int32_t value1,
                      int32_t value2) override;
  // Binds the multisample framebuffer when there is one, else the plain one;
  // attaches the current cube face; hands the size to the device.
  void Bind(cXD3D* device) override;
  // Resolves a multisampled target, marks the colour texture for mipmaps
  // when asked to, and makes its bindless handle resident again.
  void Unbind(cXD3D* device) override;
  // Off-screen targets flip the projection against the back buffer.
  bool IsFlipped() const override { return m_offScreen != 0; }
  // A target drawn with the screen's orientation (the VR eyes) clears it.
  void SetFlipped(bool flipped) { m_offScreen = flipped ? 1 : 0; }

  // Copies the multisampled colour (and depth) into the framebuffer.
  void Resolve();
  // 0 switches multisampling off.
  void SetMultisample(int32_t samples);
  void ReleaseMultisample();
  // kind 2 reads the colour texture, any other the depth texture; the
  // target's own framebuffer is bound for the read when it is not current.
  uint32_t GetPixel(int32_t kind, float x, float y, bool normalised);

  cManRenderTarget* GetManager() const { return m_manager; }
  cTexture* GetColorTexture() const { return m_colour; }
  cTexture* GetDepthTexture() const { return m_depth; }
  cTexture* GetColorTexture2() const { return m_colour2; }
  cTexture* GetColorTexture3() const { return m_colour3; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  // False for the back buffer; switching between the two flips the camera.
  bool IsOffScreen() const { return m_offScreen != 0; }
  bool IsExternal() const { return m_external != 0; }
  int32_t GetSamples() const { return m_samples; }
  uint32_t GetFramebuffer() const { return m_framebuffer; }
  uint32_t GetRenderbuffer() const { return m_depthRenderbuffer; }
  uint32_t GetMultisampleFramebuffer() const { return m_msFramebuffer; }
  uint32_t GetMultisampleRenderbuffer() const { return m_msDepthRenderbuffer; }
  uint32_t GetMultisampleTexture() const { return m_msColourTexture; }
  // The framebuffer drawing goes to: the multisample one when there is one.
  uint32_t GetDrawFramebuffer() const { return m_msFramebuffer != 0 ? m_msFramebuffer : m_framebuffer; }
  int32_t GetCubeFace() const { return m_cubeFace; }
  void SetCubeFace(int32_t face) { m_cubeFace = face; }

  uint8_t m_resolveOnUnbind = 1;
  uint8_t m_mipmapsOnUnbind = 0;  // set by owners whose colour texture needs mipmaps
  uint8_t m_ownsTextures = 0;
  uint8_t m_noDepthResolve = 0;  // a resolve copies colour only

 private:
  // The device's GL calls, or null when there is no device or no context.
  cGLCalls* GL() const;
  void BuildFramebuffer(cGLCalls& gl);
  // Deletes the multisample objects through gl (none: forgets them).
  void ReleaseMultisampleWith(cGLCalls* gl);

  cManRenderTarget* m_manager = nullptr;
  cXD3D* m_device = nullptr;
  cTexture* m_colour = nullptr;
  cTexture* m_colour2 = nullptr;
  cTexture* m_colour3 = nullptr;
  cTexture* m_depth = nullptr;
  int32_t m_external = 0;
  uint8_t m_offScreen = 1;
  int32_t m_samples = 0;
  int32_t m_cubeFace = 0;  // 0 to 5
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_value1 = 0;
  int32_t m_value2 = 0;
  uint32_t m_framebuffer = 0;
  uint32_t m_depthRenderbuffer = 0;
  uint32_t m_msFramebuffer = 0;
  uint32_t m_msDepthRenderbuffer = 0;
  uint32_t m_msColourTexture = 0;
};

// The log text of a framebuffer status that is not complete.
std::string FramebufferStatusName(uint32_t status);

}  // namespace zqv

// A managed render target over textures. So far only what the managers and
// the render device use exists; the framebuffer objects come later, so a
// target binds its recorded framebuffer name (0, the window's, until then).
#pragma once

#include <cstdint>

#include "gfx/device_resources.h"
#include "gfx/resource_manager.h"

namespace zqv {

class cTexture;
class cManRenderTarget;

// The family tag of render targets in their manager.
enum RENDERTARGET_MEM_TYPE : int32_t {};

class cRenderTarget : public cManagerEx<RENDERTARGET_MEM_TYPE, cRenderTarget>, public iRenderTarget {
 public:
  // Takes one reference on each texture given. Without any texture the
  // target stands for the window's framebuffer.
  cRenderTarget(cManRenderTarget* manager, cTexture* colour, cTexture* depth, cTexture* colour2, cTexture* colour3);
  // Drops its texture references; when it owns its textures, also marks the
  // colour and depth texture for collection.
  ~cRenderTarget() override;

  // Stores the framebuffer and depth render-buffer names (a 0 keeps the
  // current one), the size and two further values.
  void Setup(uint32_t framebuffer, uint32_t depthBuffer, int32_t width, int32_t height, int32_t value1,
             int32_t value2) override;

  // Binds the framebuffer and hands the target's size to the device.
  void Bind(cXD3D* device) override;
  void Unbind(cXD3D* device) override;
  // Off-screen targets flip the projection against the window's framebuffer.
  bool IsFlipped() const override { return m_offScreen; }

  cManRenderTarget* GetManager() const { return m_manager; }
  cTexture* GetColorTexture() const { return m_colour; }
  cTexture* GetDepthTexture() const { return m_depth; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  // True for a target over textures, false for the window's framebuffer;
  // switching between the two flips the camera's vertical axis.
  bool IsOffScreen() const { return m_offScreen; }

  uint8_t m_ownsTextures = 0;
  uint8_t m_noDepthResolve = 0;

 private:
  cManRenderTarget* m_manager = nullptr;
  cTexture* m_colour = nullptr;
  cTexture* m_depth = nullptr;
  cTexture* m_colour2 = nullptr;
  cTexture* m_colour3 = nullptr;
  bool m_offScreen = true;
  int32_t m_width = 0;
  int32_t m_height = 0;
  uint32_t m_framebuffer = 0;
  uint32_t m_depthBuffer = 0;
  int32_t m_value1 = 0;
  int32_t m_value2 = 0;
};

}  // namespace zqv

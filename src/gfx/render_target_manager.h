// The render-target manager: named off-screen targets with their colour and
// depth textures, shared by reference count (see resource_manager.h).
// Targets are static entries.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/render_target.h"
#include "gfx/resource_manager.h"

namespace zqv {

class cManTexture;
class cTexture;

// What cManRenderTarget::Add makes; bits not listed have no effect.
enum TYPE_RT : uint32_t {
  TYPE_RT_COLOR_TEXTURE = 0x2,  // required
  TYPE_RT_DEPTH_TEXTURE = 0x4,
  TYPE_RT_CUBE = 0x8,  // colour and depth
  TYPE_RT_COLOR_FLOAT = 0x10,
  TYPE_RT_DEPTH_24 = 0x40,            // also asks for the depth texture
  TYPE_RT_DEPTH_24_STENCIL_8 = 0x80,  // also asks for the depth texture
  TYPE_RT_COLOR_16 = 0x100,
  TYPE_RT_NO_DEPTH_RESOLVE = 0x200,  // resolving multisample buffers copies colour only
};

class cManRenderTarget : public cManagerThreadSafe<cRenderTarget> {
 public:
  // The targets' textures are made in, and returned to, this texture manager.
  explicit cManRenderTarget(cManTexture* textures);
  ~cManRenderTarget() override;

  // A new target named name with textures named after it ("_color",
  // "_depth16", ...); a registered target of that name is replaced.
  cRenderTarget* Add(const std::string& name, int32_t width, int32_t height, uint32_t rt_type);
  // The registered target of that name, or a new one over the textures
  // given (none at all: the window's framebuffer). It does not own them.
  cRenderTarget* Create(const std::string& name, cTexture* colour, cTexture* depth, cTexture* colour2,
                        cTexture* colour3);

  cManTexture* GetTextureManager() const { return m_textures; }

 protected:
  // Also frees the names of the target's two textures for a replacement.
  Registry::iterator Detach(Registry::iterator position) override;

 private:
  cManTexture* m_textures = nullptr;
};

}  // namespace zqv

#include "gfx/render_target.h"

#include <GL/glew.h>

#include "gfx/gl_calls.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"

namespace zqv {

cRenderTarget::cRenderTarget(cManRenderTarget* manager, cTexture* colour, cTexture* depth, cTexture* colour2,
                             cTexture* colour3)
    : m_manager(manager), m_colour(colour), m_depth(depth), m_colour2(colour2), m_colour3(colour3) {
  for (cTexture* texture : {m_colour, m_depth, m_colour2, m_colour3}) {
    if (texture != nullptr) texture->RefAdd();
  }
  if (m_colour != nullptr) {
    m_width = m_colour->GetWidth();
    m_height = m_colour->GetHeight();
  } else if (m_depth != nullptr) {
    m_width = m_depth->GetWidth();
    m_height = m_depth->GetHeight();
  } else {
    m_offScreen = false;
  }
}

cRenderTarget::~cRenderTarget() {
  // Every texture given took a reference, so every one gives it back.
  for (cTexture* texture : {m_colour, m_depth, m_colour2, m_colour3}) {
    if (texture != nullptr) texture->RefSub();
  }
  if (m_ownsTextures != 0 && m_manager != nullptr) {
    if (cManTexture* textures = m_manager->GetTextureManager()) {
      textures->ClearUp(m_colour);
      textures->ClearUp(m_depth);
    }
  }
}

void cRenderTarget::Setup(uint32_t framebuffer, uint32_t depthBuffer, int32_t width, int32_t height, int32_t value1,
                          int32_t value2) {
  if (framebuffer != 0) m_framebuffer = framebuffer;
  if (depthBuffer != 0) m_depthBuffer = depthBuffer;
  m_width = width;
  m_height = height;
  m_value1 = value1;
  m_value2 = value2;
}

void cRenderTarget::Bind(cXD3D* device) {
  if (device == nullptr) return;
  cXScopedLock guard(cXD3D::GetLock());
  device->GL().BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  device->OnTargetBound(m_width, m_height);
}

// Nothing to resolve while targets have no multisample framebuffer.
void cRenderTarget::Unbind(cXD3D*) {}

}  // namespace zqv

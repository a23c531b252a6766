#include "gfx/render_target.h"

#include <GL/glew.h>

#include <cstdio>

#include "gfx/gl_calls.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

std::string FramebufferStatusName(uint32_t status) {
  switch (status) {
    case 0x8CD6: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case 0x8CD7: return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case 0x8CD9: return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT";
    case 0x8CDA: return "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT";
    case 0x8CDD: return "GL_FRAMEBUFFER_UNSUPPORTED";
    case 0x8D56: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    default: {
      char text[48];
      std::snprintf(text, sizeof(text), "GL_FRAMEBUFFER_UNKNOWN(0x%x)", status);
      return text;
    }
  }
}

namespace {

cXD3D* KernelDevice() {
  cXKernel* kernel = GetKernel();
  return kernel != nullptr ? kernel->m_d3d : nullptr;
}

bool HasBindless(cTexture* texture) {
  return texture != nullptr && texture->GetTextureGL() != nullptr && texture->GetTextureGL()->HasBindlessHandle();
}

uint32_t NameOf(cTexture* texture) { return texture != nullptr ? texture->GetGLName() : 0; }

}  // namespace

cRenderTarget::cRenderTarget(cManRenderTarget* manager, cTexture* colour, cTexture* depth, cTexture* colour2,
                             cTexture* colour3)
    : m_manager(manager),
      m_device(KernelDevice()),
      m_colour(colour),
      m_colour2(colour2),
      m_colour3(colour3),
      m_depth(depth) {
  cXScopedLock guard(cXD3D::GetLock());
  for (cTexture* texture : {m_colour, m_depth, m_colour2, m_colour3}) {
    if (texture != nullptr) texture->RefAdd();
  }
  for (cTexture* texture : {m_colour, m_depth}) {
    if (texture == nullptr) continue;
    if (cTextureGL* gl = texture->GetTextureGL()) gl->SetOwnerTarget(this);
    texture->Update();
  }
  if (m_colour == nullptr && m_depth == nullptr) {
    m_external = 1;
    m_offScreen = 0;
  } else {
    cTexture* sized = m_colour != nullptr ? m_colour : m_depth;
    m_width = sized->GetWidth();
    m_height = sized->GetHeight();
    if (cGLCalls* gl = GL()) BuildFramebuffer(*gl);
  }
  if (m_device != nullptr) m_device->RebindRenderTarget();
}

void cRenderTarget::BuildFramebuffer(cGLCalls& gl) {
  m_framebuffer = gl.GenFramebuffer();
  gl.BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  if (m_colour != nullptr) {
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                            m_colour->IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D, NameOf(m_colour), 0);
  }
  if (m_colour2 != nullptr)
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, NameOf(m_colour2), 0);
  if (m_colour3 != nullptr)
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_TEXTURE_2D, NameOf(m_colour3), 0);
  if (m_depth != nullptr) {
    switch (m_depth->GetKind()) {
      case 7:
      case 8: gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, NameOf(m_depth), 0); break;
      case 9:
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, NameOf(m_depth), 0);
        break;
      default: break;
    }
  } else {
    m_depthRenderbuffer = gl.GenRenderbuffer();
    gl.BindRenderbuffer(GL_RENDERBUFFER, m_depthRenderbuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, m_width, m_height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthRenderbuffer);
  }
  const uint32_t status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    XLog(LOG_FATAL, "cRenderTarget", "%s", FramebufferStatusName(status).c_str());
  }
}

cRenderTarget::~cRenderTarget() {
  cXScopedLock guard(cXD3D::GetLock());
  // The device may be gone by now: delete through the process's GL calls,
  // and only on a context.
  cGLCalls& gl = cGLCalls::Real();
  const bool context = gl.GetCurrentContext() != nullptr;
  if (context && m_framebuffer != 0) gl.DeleteFramebuffer(m_framebuffer);
  if (context && m_depthRenderbuffer != 0) gl.DeleteRenderbuffer(m_depthRenderbuffer);
  m_framebuffer = 0;
  m_depthRenderbuffer = 0;
  ReleaseMultisampleWith(context ? &gl : nullptr);
  for (cTexture* texture : {m_colour, m_depth}) {
    cTextureGL* textureGL = texture != nullptr ? texture->GetTextureGL() : nullptr;
    if (textureGL != nullptr && textureGL->GetOwnerTarget() == this) textureGL->SetOwnerTarget(nullptr);
  }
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

cGLCalls* cRenderTarget::GL() const {
  if (m_device == nullptr) return nullptr;
  cGLCalls& gl = m_device->GL();
  return gl.GetCurrentContext() != nullptr ? &gl : nullptr;
}

void cRenderTarget::SetFramebuffer(uint32_t framebuffer, uint32_t renderbuffer, int32_t width, int32_t height,
                                   int32_t value1, int32_t value2) {
  if (framebuffer != 0) m_framebuffer = framebuffer;
  if (renderbuffer != 0) m_depthRenderbuffer = renderbuffer;
  m_width = width;
  m_height = height;
  m_value1 = value1;
  m_value2 = value2;
}

void cRenderTarget::Bind(cXD3D* device) {
  if (device != nullptr) m_device = device;
  if (m_device == nullptr) return;
  cXScopedLock guard(cXD3D::GetLock());
  if (HasBindless(m_colour)) m_colour->GetTextureGL()->MakeNonResident();
  cGLCalls& gl = m_device->GL();
  gl.BindFramebuffer(GL_FRAMEBUFFER, GetDrawFramebuffer());
  if (m_colour != nullptr && m_colour->IsCube()) {
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                            GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<uint32_t>(m_cubeFace), NameOf(m_colour), 0);
  }
  m_device->OnTargetBound(m_width, m_height);
}

void cRenderTarget::Unbind(cXD3D* device) {
  if (device != nullptr) m_device = device;
  cXScopedLock guard(cXD3D::GetLock());
  if (m_samples != 0 && m_resolveOnUnbind != 0) Resolve();
  if (m_mipmapsOnUnbind != 0 && m_colour != nullptr && m_colour->GetTextureGL() != nullptr) {
    m_colour->GetTextureGL()->GenerateMipmaps(true, false);
    // A stage still holding the texture would be skipped by the next bind,
    // and with it the update that makes the levels.
    if (m_device != nullptr) m_device->UnbindTexture(m_colour);
  }
  if (HasBindless(m_colour)) m_colour->GetTextureGL()->MakeResident();
}

void cRenderTarget::Resolve() {
  cXScopedLock guard(cXD3D::GetLock());
  cGLCalls* gl = GL();
  if (m_samples == 0 || m_msFramebuffer == 0 || gl == nullptr) return;
  gl->BindFramebuffer(GL_READ_FRAMEBUFFER, m_msFramebuffer);
  gl->BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
  gl->BlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  if (m_depth != nullptr && m_noDepthResolve == 0) {
    gl->BlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  gl->BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl->BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void cRenderTarget::SetMultisample(int32_t samples) {
  cXScopedLock guard(cXD3D::GetLock());
  if (samples == m_samples) return;
  m_samples = samples;
  ReleaseMultisample();
  cGLCalls* gl = GL();
  if (samples == 0 || gl == nullptr) return;

  m_msColourTexture = gl->GenTexture();
  gl->BindTexture(GL_TEXTURE_2D_MULTISAMPLE, m_msColourTexture);
  gl->TexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, m_width, m_height, true);
  gl->BindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
  m_msFramebuffer = gl->GenFramebuffer();
  gl->BindFramebuffer(GL_FRAMEBUFFER, m_msFramebuffer);
  m_msDepthRenderbuffer = gl->GenRenderbuffer();
  gl->BindRenderbuffer(GL_RENDERBUFFER, m_msDepthRenderbuffer);
  if (m_depth != nullptr) {
    uint32_t format = 0;
    switch (m_depth->GetKind()) {
      case 7: format = GL_DEPTH_COMPONENT16; break;
      case 8: format = GL_DEPTH_COMPONENT24; break;
      case 9: format = GL_DEPTH24_STENCIL8; break;
      default: break;
    }
    if (format != 0) gl->RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, m_width, m_height);
    gl->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_msDepthRenderbuffer);
  } else {
    gl->RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, m_width, m_height);
    gl->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_msDepthRenderbuffer);
    gl->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_msDepthRenderbuffer);
  }
  gl->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, m_msColourTexture, 0);
  if (m_device != nullptr) m_device->RebindRenderTarget();
}

void cRenderTarget::ReleaseMultisample() {
  cXScopedLock guard(cXD3D::GetLock());
  ReleaseMultisampleWith(GL());
}

void cRenderTarget::ReleaseMultisampleWith(cGLCalls* gl) {
  if (gl != nullptr) {
    if (m_msFramebuffer != 0) gl->DeleteFramebuffer(m_msFramebuffer);
    if (m_msDepthRenderbuffer != 0) gl->DeleteRenderbuffer(m_msDepthRenderbuffer);
    if (m_msColourTexture != 0) gl->DeleteTexture(m_msColourTexture);
  }
  m_msFramebuffer = 0;
  m_msDepthRenderbuffer = 0;
  m_msColourTexture = 0;
}

uint32_t cRenderTarget::GetPixel(int32_t kind, float x, float y, bool normalised) {
  cXScopedLock guard(cXD3D::GetLock());
  cGLCalls* gl = GL();
  iRenderTarget* current = m_device != nullptr ? m_device->GetRenderTarget() : nullptr;
  const bool own = current != this;
  if (own && gl != nullptr) {
    gl->BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl->ReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  cTexture* texture = kind == 2 ? m_colour : m_depth;
  const uint32_t pixel = texture != nullptr ? texture->GetPixel(x, y, normalised) : 0;
  if (own && gl != nullptr) {
    // The current target's drawing framebuffer again (0 for the back buffer).
    auto* target = dynamic_cast<cRenderTarget*>(current);
    gl->BindFramebuffer(GL_FRAMEBUFFER, target != nullptr ? target->GetDrawFramebuffer() : 0);
  }
  return pixel;
}

}  // namespace zqv

#include "effects/gpu_dxt_compressor.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "gfx/image/image_record.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

std::string AddressName(const void* owner, const char* suffix) {
  return std::to_string(reinterpret_cast<uintptr_t>(owner)) + suffix;
}

// True while a GL context is current on this thread.
bool HasGLContext(cXKernel* kernel) {
  return kernel != nullptr && kernel->m_d3d != nullptr && kernel->m_d3d->IsStarted();
}

}  // namespace

cGpuDxtCompressor::cGpuDxtCompressor(float width, float height) : m_width(width), m_height(height) {
  m_kernel = GetKernel();
  if (m_kernel == nullptr) return;
  const int32_t w = static_cast<int32_t>(width);
  const int32_t h = static_cast<int32_t>(height);
  if (cManTexture* textures = m_kernel->m_manTexture) {
    m_output = textures->Create(AddressName(this, "output"), TEXTURE_FORMAT_RGBA8, w, h, MANAGER_STATIC);
    if (m_output != nullptr) m_output->Update();
  }
  if (cManRenderTarget* targets = m_kernel->m_manRenderTarget) {
    m_blockTarget = targets->Add(AddressName(this, "dds"), GetBlocksWide(), GetBlocksHigh(),
                                 TYPE_RT_COLOR_TEXTURE | TYPE_RT_COLOR_FLOAT);
  }
  cTexture* blocks = m_blockTarget != nullptr ? m_blockTarget->GetColorTexture() : nullptr;
  if (blocks != nullptr) blocks->SetFilter(1, 1);
  if (HasGLContext(m_kernel)) {
    cXScopedLock guard(cXD3D::GetLock());
    // Each block is two unsigned words, read back as GL_RG_INTEGER: the
    // target's floating-point colour becomes two-channel unsigned integer.
    if (blocks != nullptr && blocks->GetGLName() != 0) {
      GLint bound = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
      glBindTexture(GL_TEXTURE_2D, blocks->GetGLName());
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RG32UI, GetBlocksWide(), GetBlocksHigh(), 0, GL_RG_INTEGER, GL_UNSIGNED_INT,
                   nullptr);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, GetImageSize(), nullptr, GL_STREAM_COPY);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m_pixelBuffer = buffer;
  }
  if (cManShader* shaders = m_kernel->m_manShader) {
    if (shaders->Search("gpudxt") == nullptr) shaders->GetShader("shader/", "gpudxt", 1);
  }
}

cGpuDxtCompressor::~cGpuDxtCompressor() {
  if (m_pixelBuffer != 0 && HasGLContext(m_kernel)) {
    cXScopedLock guard(cXD3D::GetLock());
    const GLuint buffer = m_pixelBuffer;
    glDeleteBuffers(1, &buffer);
  }
  m_pixelBuffer = 0;
  if (m_kernel != nullptr && m_blockTarget != nullptr && m_kernel->m_manRenderTarget != nullptr) {
    m_kernel->m_manRenderTarget->ClearUp(m_blockTarget);
  }
  m_blockTarget = nullptr;
  if (m_kernel != nullptr && m_output != nullptr && m_kernel->m_manTexture != nullptr) {
    m_kernel->m_manTexture->ClearUp(m_output);
  }
  m_output = nullptr;
}

void cGpuDxtCompressor::Compress(cTexture* source) {
  cXD3D* device = m_kernel != nullptr ? m_kernel->m_d3d : nullptr;
  if (device == nullptr || m_blockTarget == nullptr) return;
  device->SetRenderTarget(m_blockTarget);
  device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
  if (cManSprite* sprites = m_kernel->m_manSprite) {
    sprites->RaiseLayer();
    if (cSprite* sprite = sprites->AddFullscreenQuad(source, 0, nullptr)) {
      sprite->SetShader(m_kernel->m_manShader != nullptr ? m_kernel->m_manShader->Search("gpudxt") : nullptr);
    }
    sprites->Render(true, false);
    sprites->LowerLayer();
  }
  Transfer();
  device->RestorePreviousRenderTarget();
}

void cGpuDxtCompressor::Transfer() {
  if (m_pixelBuffer == 0 || m_blockTarget == nullptr || m_output == nullptr || !HasGLContext(m_kernel)) return;
  cXScopedLock guard(cXD3D::GetLock());
  // Read from the block target whatever target is current for drawing.
  GLint readBound = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBound);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_blockTarget->GetFramebuffer());
  glBindBuffer(GL_PIXEL_PACK_BUFFER, m_pixelBuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, GetBlocksWide(), GetBlocksHigh(), GL_RG_INTEGER, GL_UNSIGNED_INT, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBound));

  // Bound behind the device's back: its stage record of this unit is put
  // back afterwards.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, m_output->GetGLName());
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_pixelBuffer);
  glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, static_cast<GLsizei>(m_width),
                         static_cast<GLsizei>(m_height), 0, GetImageSize(), nullptr);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

}  // namespace zqv

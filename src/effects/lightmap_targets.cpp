// The lamp lightmap's own targets: the lightmap targets (one, or three in
// checkerboard mode with the half masks written into the stencil of the
// first two) and the dirt target. Main thread only.
#include <atomic>
#include <cstdio>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "effects/lamp_lightmap.h"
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

// The lightmap targets' numbers, one sequence in the kernel shared by every
// renderer: a rebuilt target never takes a name an earlier one, still
// waiting for collection, carries.
struct sLightmapTargetNumbers : iKernelApplicationPart {
  std::atomic<uint32_t> next{0};
};

// Stencil settings of the render device (render states 39 to 46).
constexpr int32_t kLightmapStencilAlways = 7;
constexpr int32_t kLightmapStencilKeep = 0;
constexpr int32_t kLightmapStencilReplace = 2;

}  // namespace

std::string cLampLightmap::NextTargetName(const char* pattern) {
  char name[96];
  std::atomic<uint32_t>& counter = GetKernel()->GetApplicationPart<sLightmapTargetNumbers>().next;
  std::snprintf(name, sizeof(name), pattern, static_cast<const void*>(this), counter++);
  return name;
}

void cLampLightmap::CreateTargets(int32_t size) {
  if (m_lightmapTexture != nullptr && m_lightmapTexture->GetHeight() == size) {
    ApplyLightmapTexture();
    return;
  }
  cManRenderTarget* targets = m_kernel != nullptr ? m_kernel->m_manRenderTarget : nullptr;
  for (cRenderTarget*& target : m_targets) {
    if (target != nullptr && targets != nullptr) targets->ClearUp(target);
    target = nullptr;
  }
  m_lightmapTexture = nullptr;
  if (targets == nullptr) return;

  const bool checkerboard = m_checkerboard == 1;
  // The masks live in the stencil: a colour-only target has a 16-bit depth
  // renderbuffer and no stencil.
  const uint32_t maskedFlags =
      checkerboard ? TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_TEXTURE | TYPE_RT_DEPTH_24_STENCIL_8 : TYPE_RT_COLOR_TEXTURE;
  m_targets[0] = targets->Add(NextTargetName("_lightMapRT[0x%p][%x]"), size, size, maskedFlags);
  if (checkerboard) {
    m_targets[1] = targets->Add(NextTargetName("_lightMapRT[0x%p][%x]"), size, size, maskedFlags);
    m_targets[2] = targets->Add(NextTargetName("_lightMapRT[0x%p][%x]"), size, size, TYPE_RT_COLOR_TEXTURE);
    WriteCheckerboardMask(0, size);
    WriteCheckerboardMask(1, size);
  }
  cRenderTarget* shown = checkerboard ? m_targets[2] : m_targets[0];
  m_lightmapTexture = shown != nullptr ? shown->GetColorTexture() : nullptr;
  ApplyLightmapTexture();
}

void cLampLightmap::WriteCheckerboardMask(int32_t k, int32_t size) {
  cXD3D* device = m_kernel->m_d3d;
  cManTexture* textures = m_kernel->m_manTexture;
  cManSprite* sprites = m_kernel->m_manSprite;
  if (device == nullptr || textures == nullptr || m_targets[k] == nullptr) return;
  device->SetRenderTarget(m_targets[k]);
  device->SetRenderState(CXD3D_RS_STENCILENABLE, 1);
  device->SetRenderState(CXD3D_RS_STENCILFUNC, kLightmapStencilAlways);
  device->SetRenderState(CXD3D_RS_STENCILREF, 1);
  device->SetRenderState(CXD3D_RS_STENCILFAIL, kLightmapStencilKeep);
  device->SetRenderState(CXD3D_RS_STENCILZFAIL, kLightmapStencilKeep);
  device->SetRenderState(CXD3D_RS_STENCILPASS, kLightmapStencilReplace);
  device->SetRenderState(CXD3D_RS_STENCILOP, 1);  // applies the operations and the function
  device->SetRenderState(CXD3D_RS_STENCILMASK, 0xFF);
  device->Clear(7, 0.0f, 0.0f, 0.0f, 0.0f);

  cTexture* mask =
      textures->Create(NextTargetName("_lightMapBorad[0x%p][%x]"), TEXTURE_FORMAT_IMAGE, size, size, MANAGER_STATIC);
  if (uint8_t* pixels = mask != nullptr ? mask->Lock(2) : nullptr) {
    const int32_t flip = k == 1 ? 1 : 0;
    for (int32_t y = 0; y < size; ++y) {
      for (int32_t x = 0; x < size; ++x) {
        const uint8_t value = (((x % 2) ^ (y % 2) ^ flip) == 1) ? 255 : 0;
        uint8_t* pixel = pixels + (static_cast<size_t>(y) * size + x) * 3;
        pixel[0] = pixel[1] = pixel[2] = value;
      }
    }
    mask->Unlock();
    // One texel a pixel, never a blend of two neighbours.
    mask->SetFilter(1, 1);
  }
  if (sprites != nullptr && mask != nullptr) {
    sprites->RaiseLayer();
    if (cSprite* sprite = sprites->AddFullscreenQuad(mask, 0, nullptr)) {
      cManShader* shaders = m_kernel->m_manShader;
      sprite->SetShader(shaders != nullptr ? shaders->GetShader("shader/", "checkerboard", 1) : nullptr);
    }
    sprites->Render(true, false);
    sprites->LowerLayer();
  }
  if (mask != nullptr) textures->ClearUp(mask);
  device->SetRenderState(CXD3D_RS_STENCILENABLE, 0);
  device->RestorePreviousRenderTarget();
}

void cLampLightmap::CreateDirtTarget() {
  cManRenderTarget* targets = m_kernel != nullptr ? m_kernel->m_manRenderTarget : nullptr;
  if (targets == nullptr) return;
  char name[64];
  std::snprintf(name, sizeof(name), "_lightMapDirtRT[0x%p]", static_cast<const void*>(this));
  m_dirtTarget = targets->Add(name, kDirtSize, kDirtSize, TYPE_RT_COLOR_TEXTURE);
  m_dirtTexture = m_dirtTarget != nullptr ? m_dirtTarget->GetColorTexture() : nullptr;
  cXD3D* device = m_kernel->m_d3d;
  if (device == nullptr || m_dirtTarget == nullptr) return;
  device->SetRenderTarget(m_dirtTarget);
  device->Clear(1, 1.0f, 1.0f, 1.0f, 1.0f);
  device->RestorePreviousRenderTarget();
}

}  // namespace zqv

// One update of a lamp lightmap: the passes in their order, the shared
// cache of lamp programs and the uniforms of the deferred-sphere programs.
#include <algorithm>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "effects/gpu_dxt_compressor.h"
#include "effects/lamp_lightmap.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

const char* const kLampShaderNames[LAMP_SHADER_COUNT] = {
    "checkerboardresolv",   "lightmaplamps3_thunder",  "lightmaplamps",         "lightmaplamps3",  "deffered_sphare",
    "deffered_sphare_base", "deffered_sphare_thunder", "lightmaplamps_thunder", "colorcorrection", "dirtcorrection"};

constexpr int32_t kStencilEqual = 2;

bool IsSphereSlot(int32_t slot) {
  return slot == LAMP_SHADER_SPHERE || slot == LAMP_SHADER_SPHERE_BASE || slot == LAMP_SHADER_SPHERE_THUNDER;
}

void SetInt(cShader* shader, const char* name, int32_t value) {
  if (cShaderVariable* variable = shader != nullptr ? shader->findVariable(name) : nullptr) {
    variable->setInt(&value, 1);
  }
}

// An array uniform of count entries; nothing for none (a setter refuses a
// count of 0).
void SetVectors(cShader* shader, const char* name, const VECTOR4* values, int32_t count) {
  if (count <= 0) return;
  if (cShaderVariable* variable = shader != nullptr ? shader->findVariable(name) : nullptr) {
    variable->setFloat4(values, count);
  }
}

}  // namespace

const char* LampShaderName(int32_t slot) { return slot >= 0 && slot < LAMP_SHADER_COUNT ? kLampShaderNames[slot] : ""; }

void cLampLightmap::DropStaleShaders() {
  // A destroyed shader manager took the cached shaders with it.
  const uint32_t generation = cManShader::Generation();
  if (generation == m_lampShaderGeneration) return;
  std::fill(std::begin(m_lampShaders), std::end(m_lampShaders), nullptr);
  m_lampShaderGeneration = generation;
}

cShader* cLampLightmap::GetCachedShader(int32_t slot) const {
  if (cManShader::Generation() != m_lampShaderGeneration) return nullptr;
  return slot >= 0 && slot < LAMP_SHADER_COUNT ? m_lampShaders[slot] : nullptr;
}

void cLampLightmap::FillShaderCache(cManShader* shaders, bool prepare) {
  DropStaleShaders();
  if (shaders == nullptr) return;
  for (int32_t slot = 0; slot < LAMP_SHADER_COUNT; ++slot) {
    if (m_lampShaders[slot] != nullptr) continue;
    cShader* shader = shaders->Search(kLampShaderNames[slot]);
    m_lampShaders[slot] = shader;
    if (shader == nullptr || !prepare || !IsSphereSlot(slot)) continue;
    // One program for each of the first ball counts, before the first draw.
    for (int32_t balls = 0; balls < 5; ++balls) {
      SetInt(shader, "ballNum", balls);
      shader->prepare(0);
    }
    // The preparations made their own program current behind the manager:
    // the next draw must make its own current again.
    shaders->SetProgramApplied(0);
  }
}

int32_t cLampLightmap::BallCount() const { return std::clamp(m_ballCount, 0, kMaxEntries); }

int32_t cLampLightmap::FlipperCount() const { return std::clamp(m_flipperCount, 0, kMaxEntries); }

int32_t cLampLightmap::Render() {
  cXD3D* device = m_kernel != nullptr ? m_kernel->m_d3d : nullptr;
  cManSprite* sprites = m_kernel != nullptr ? m_kernel->m_manSprite : nullptr;
  cManRenderTarget* targets = m_kernel != nullptr ? m_kernel->m_manRenderTarget : nullptr;
  cManShader* shaders = m_kernel != nullptr ? m_kernel->m_manShader : nullptr;
  cManCamera* camera = m_kernel != nullptr ? m_kernel->m_manCamera : nullptr;
  if (device == nullptr || sprites == nullptr || targets == nullptr) return 1;

  const bool pushed = camera != nullptr && camera->Push(cManCamera::PUSH_COPY, 0) != 0;
  iRenderTarget* remembered = device->GetRenderTarget();
  FillShaderCache(shaders, device->IsStarted());

  cRenderTarget* ballRender = targets->Search("ballRender");
  if (ballRender == nullptr) m_ballLightQuality = 0;
  if (m_playfieldOrientation != -1) RenderBallMarks();
  if (m_ballLightQuality > 0 && shaders != nullptr) {
    for (const char* name : {"deffered_sphare", "deffered_sphare_base", "deffered_sphare_thunder"}) {
      SetInt(shaders->Search(name), "causticsLightBall", m_ballCaustics);
    }
  }
  // Both passes of the ball light map need the table's two targets; without
  // either they are left out.
  cRenderTarget* ballLight = nullptr;
  if (m_ballLightMap != 0 || !m_pointLights.empty()) {
    ballLight = targets->Search("cube_ball_light");
    if (ballRender == nullptr) ballLight = nullptr;
  }
  if (ballLight != nullptr) RenderBallLightMap(ballLight);

  const bool checkerboard = m_checkerboard == 1 && m_targets[1] != nullptr && m_targets[2] != nullptr;
  if (checkerboard) {
    m_frameParity = 1 - m_frameParity;
    device->SetRenderTarget(m_targets[m_frameParity]);
    device->SetRenderState(CXD3D_RS_STENCILENABLE, 1);
    device->SetRenderState(CXD3D_RS_STENCILFUNC, kStencilEqual);
    device->SetRenderState(CXD3D_RS_STENCILREF, 1);
    device->SetRenderState(CXD3D_RS_STENCILOP, 1);  // applies the function
    device->SetRenderState(CXD3D_RS_STENCILMASK, 0);
  } else {
    device->SetRenderTarget(m_targets[0]);
  }

  sprites->RaiseLayer();
  m_lightCount = 0;
  QueueBaseLayer(ballRender);
  if (m_playfieldOrientation != -1 && m_dirtAmount > 0.0f && m_lampShaders[LAMP_SHADER_DIRTCORRECTION] != nullptr) {
    RenderDirtLayer();
  }
  BuildLightArray();
  QueueLampSprites(ballRender);
  if (m_ballLightQuality != 0) SetSphereUniforms();
  sprites->Render(true, true);
  if (ballLight != nullptr) RenderPostLight(ballLight, ballRender);
  if (checkerboard) ResolveCheckerboard();
  sprites->LowerLayer();
  device->SetRenderTarget(remembered);
  if (m_compressor != nullptr) m_compressor->Compress(m_lightmapTexture);
  if (pushed) camera->Pop();
  return 1;
}

void cLampLightmap::QueueBaseLayer(cRenderTarget* ballRender) {
  cManSprite* sprites = m_kernel->m_manSprite;
  if (m_baseTexture == nullptr) {
    m_kernel->m_d3d->Clear(1, 0.0f, 0.0f, 0.0f, 1.0f);
    return;
  }
  cSprite* sprite = sprites->AddQuad(0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, m_baseTexture, 0, nullptr);
  if (sprite == nullptr) return;
  if (m_ballLightQuality != 0 && m_lampShaders[LAMP_SHADER_SPHERE_BASE] != nullptr) {
    sprite->SetShader(m_lampShaders[LAMP_SHADER_SPHERE_BASE]);
    sprite->SetTexture(1, ballRender != nullptr ? ballRender->GetColorTexture() : nullptr);
  } else if (m_lampShaders[LAMP_SHADER_COLORCORRECTION] != nullptr) {
    sprite->SetShader(m_lampShaders[LAMP_SHADER_COLORCORRECTION]);
  }
}

void cLampLightmap::SetSphereUniforms() {
  const int32_t balls = BallCount();
  const int32_t flippers = FlipperCount();
  if (cShader* base = m_lampShaders[LAMP_SHADER_SPHERE_BASE]) {
    SetVectors(base, "ballPos", m_ballPos, balls);
    SetInt(base, "ballNum", balls);
  }
  for (int32_t slot : {LAMP_SHADER_SPHERE, LAMP_SHADER_SPHERE_THUNDER}) {
    cShader* shader = m_lampShaders[slot];
    if (shader == nullptr) continue;
    SetVectors(shader, "lightArray", m_lightArray, m_lightCount);
    SetVectors(shader, "ballPos", m_ballPos, balls);
    SetInt(shader, "ballNum", balls);
    if (m_ballLightQuality == 5) {
      SetVectors(shader, "flipperPos", m_flipperPos, flippers);
      SetVectors(shader, "flipperRot", m_flipperRot, flippers);
      SetVectors(shader, "flipperSize", m_flipperSize, flippers);
      SetInt(shader, "flipperNum", flippers);
    } else {
      SetInt(shader, "flipperNum", 0);
    }
  }
}

void cLampLightmap::ResolveCheckerboard() {
  cXD3D* device = m_kernel->m_d3d;
  cManSprite* sprites = m_kernel->m_manSprite;
  device->SetRenderState(CXD3D_RS_STENCILENABLE, 0);
  device->SetRenderTarget(m_targets[2]);
  cSprite* sprite = sprites->AddQuad(0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, m_targets[0]->GetColorTexture(), 0,
                                     m_lampShaders[LAMP_SHADER_CHECKERBOARDRESOLV]);
  if (sprite != nullptr) sprite->SetTexture(1, m_targets[1]->GetColorTexture());
  sprites->Render(true, false);
}

}  // namespace zqv

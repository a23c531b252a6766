// The render device's texture stages and bindless residency
// (cDeviceTextureStages), and the device's forwards to them.
#include <GL/glew.h>

#include <vector>

#include "gfx/device_resources.h"
#include "gfx/gl_calls.h"
#include "gfx/internal/texture_stages.h"
#include "gfx/render_device.h"

namespace zqv {

cDeviceTextureStages::cDeviceTextureStages(cXD3D& device) : m_device(device) {
  for (uint32_t& target : m_stageTargets) target = GL_TEXTURE_2D;
}

void cDeviceTextureStages::SetTexture(int32_t stage, iDeviceTexture* texture) {
  if (stage < 0 || stage >= cXD3D::kStages) return;
  // The same texture is still bound unless some texture name was made or
  // deleted since (a re-upload gives it a new name and unbinds the old one).
  if (m_stages[stage] == texture && (texture == nullptr || m_stageGenerations[stage] == TextureNameGeneration())) {
    return;
  }
  SetTextureStage(stage, texture);
}

void cDeviceTextureStages::SetTextureStage(int32_t stage, iDeviceTexture* texture) {
  if (stage < 0 || stage >= cXD3D::kStages) return;
  cXScopedLock guard(cXD3D::GetLock());
  cGLCalls& gl = m_device.GL();
  const int32_t apiLevel = m_device.GetApiLevel();
  m_stages[stage] = texture;
  int32_t& bound = m_device.m_states[CXD3D_RS_TEXTURE0 + stage];
  auto activate = [this, &gl, stage] {
    if (m_activeUnit != stage) {
      gl.ActiveTexture(GL_TEXTURE0 + static_cast<uint32_t>(stage));
      m_activeUnit = stage;
    }
  };
  if (texture != nullptr) {
    activate();
    if (bound == 0) {
      bound = 1;
      if (apiLevel == 1) gl.Enable(GL_TEXTURE_2D);
    }
    texture->Update();
    uint32_t target = texture->IsCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    if (target != m_stageTargets[stage]) gl.BindTexture(m_stageTargets[stage], 0);
    gl.BindTexture(target, texture->GetGLName());
    m_stageTargets[stage] = target;
    m_stageGenerations[stage] = TextureNameGeneration();
  } else if (bound == 1) {
    bound = 0;
    activate();
    if (apiLevel == 1) gl.Disable(GL_TEXTURE_2D);
    gl.BindTexture(m_stageTargets[stage], 0);
    m_stageTargets[stage] = GL_TEXTURE_2D;
  }
}

iDeviceTexture* cDeviceTextureStages::GetTexture(int32_t stage) const {
  return stage >= 0 && stage < cXD3D::kStages ? m_stages[stage] : nullptr;
}

iDeviceTexture* cDeviceTextureStages::UnbindTexture(iDeviceTexture* texture) {
  for (int32_t stage = 0; stage < cXD3D::kStages; ++stage) {
    if (texture != nullptr && m_stages[stage] == texture) SetTextureStage(stage, nullptr);
  }
  return texture;
}

void cDeviceTextureStages::RebindAllTextures() {
  for (int32_t stage = 0; stage < cXD3D::kStages; ++stage) SetTextureStage(stage, m_stages[stage]);
}

void cDeviceTextureStages::KeepResident(iResidentTexture* texture) {
  if (texture != nullptr) m_resident[texture] = cXD3D::kResidentFrames;
}

void cDeviceTextureStages::ForgetResident(iResidentTexture* texture) { m_resident.erase(texture); }

void cDeviceTextureStages::ExpireResident() {
  std::vector<iResidentTexture*> expired;
  for (auto& [texture, countdown] : m_resident) {
    if (countdown > 0) --countdown;
    if (countdown == 0) expired.push_back(texture);
  }
  for (iResidentTexture* texture : expired) {
    m_resident.erase(texture);
    texture->MakeNonResident();
  }
}

// The device forwards its texture calls.
void cXD3D::SetTexture(int32_t stage, iDeviceTexture* texture) { m_textures->SetTexture(stage, texture); }
void cXD3D::SetTextureStage(int32_t stage, iDeviceTexture* texture) { m_textures->SetTextureStage(stage, texture); }
iDeviceTexture* cXD3D::GetTexture(int32_t stage) const { return m_textures->GetTexture(stage); }
iDeviceTexture* cXD3D::UnbindTexture(iDeviceTexture* texture) { return m_textures->UnbindTexture(texture); }
void cXD3D::RebindAllTextures() { m_textures->RebindAllTextures(); }
void cXD3D::KeepResident(iResidentTexture* texture) { m_textures->KeepResident(texture); }
void cXD3D::ForgetResident(iResidentTexture* texture) { m_textures->ForgetResident(texture); }
bool cXD3D::IsResident(iResidentTexture* texture) const { return m_textures->IsResident(texture); }

}  // namespace zqv

#include "effects/effect_base.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include "draw2d/sprite_manager.h"
#include "effects/effect_chain.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

// The effect targets' numbers, one sequence in the kernel (whose manager
// holds the targets). Never reset: a rebuilt target must never take a name
// that an earlier one, still waiting for the manager's collection, carries.
struct sEffectTargetNumbers : iKernelApplicationPart {
  std::atomic<int32_t> next{0};
};

std::atomic<int32_t>& TargetCounter() { return GetKernel()->GetApplicationPart<sEffectTargetNumbers>().next; }

}  // namespace

void GetBackBufferSize(const cXD3D* device, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  if (device == nullptr) return;
  if (auto* original = dynamic_cast<const cRenderTarget*>(device->GetOriginalRenderTarget())) {
    *width = original->GetWidth();
    *height = original->GetHeight();
    return;
  }
  *width = device->GetWidth();
  *height = device->GetHeight();
}

cEffectBase::cEffectBase() {
  if (cXKernel* kernel = GetKernel()) {
    m_device = kernel->m_d3d;
    m_targetManager = kernel->m_manRenderTarget;
    m_spriteManager = kernel->m_manSprite;
    m_shaderManager = kernel->m_manShader;
  }
}

cEffectBase::~cEffectBase() {
  ReleaseTargets();
  m_requests.clear();
  m_prepare = nullptr;
  m_inputs.clear();
}

cRenderTarget* cEffectBase::GetTarget(int32_t index) {
  const int32_t count = static_cast<int32_t>(m_targets.size());
  if (m_externalOutput != nullptr && index == count - 1) return m_externalOutput;
  if (index < 0 || index >= count) return nullptr;
  return m_targets[static_cast<size_t>(index)];
}

cRenderTarget* cEffectBase::GetOutput() {
  if (m_externalOutput != nullptr) return m_externalOutput;
  return m_targets.empty() ? nullptr : m_targets.back();
}

cTexture* cEffectBase::GetOutputColorTexture() { return m_targets.empty() ? nullptr : ColorOf(m_targets.back()); }

cTexture* cEffectBase::GetOutputDepthTexture() { return m_targets.empty() ? nullptr : DepthOf(m_targets.back()); }

void cEffectBase::AddTarget(float widthScale, float heightScale, int32_t flags) {
  m_requests.push_back({widthScale, heightScale, flags});
  m_dirty = true;
}

std::string cEffectBase::NextTargetName() const {
  char name[96];
  std::snprintf(name, sizeof(name), "cEffectBase_RT[%p][%d]", static_cast<const void*>(this), TargetCounter().load());
  return name;
}

void cEffectBase::SetSize(float width, float height) {
  m_changed = false;
  // The 4-pixel floor applies before the scale.
  const float w = std::max(4.0f, width) * m_scale;
  const float h = std::max(4.0f, height) * m_scale;
  const float epsilon = std::numeric_limits<float>::epsilon();
  if (!(std::fabs(w - m_width) < epsilon && std::fabs(h - m_height) < epsilon)) m_dirty = true;
  if (m_requests.size() == m_targets.size() && !m_dirty) return;

  m_width = w;
  m_height = h;
  m_dirty = false;
  ReleaseTargets();
  if (m_targetManager == nullptr) return;
  for (const sEffectTargetRequest& request : m_requests) {
    const std::string name = NextTargetName();
    m_targets.push_back(m_targetManager->Add(name, static_cast<int32_t>(request.widthScale * w),
                                             static_cast<int32_t>(request.heightScale * h),
                                             static_cast<uint32_t>(request.flags)));
    ++TargetCounter();
  }
  if (!m_targets.empty() && m_targets.front() != nullptr) m_targets.front()->SetMultisample(m_samples);
}

void cEffectBase::ReleaseTargets() {
  for (cRenderTarget*& target : m_targets) {
    if (target == nullptr) continue;
    if (m_owner != nullptr) m_owner->DetachTarget(target);
    // ClearUp takes the manager's lock and ignores a target it does not hold.
    if (m_targetManager != nullptr) m_targetManager->ClearUp(target);
    target = nullptr;
  }
  m_targets.clear();
}

void cEffectBase::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  if (!enabled) {
    ReleaseTargets();
    m_enabled = false;
    m_changed = true;
    // The input came from the last run; it may be collected while the
    // effect sleeps, and other effects read it (the depth of field).
    m_input = nullptr;
  } else {
    m_dirty = true;
    m_changed = true;
    m_enabled = true;
  }
}

void cEffectBase::ClearRequests() {
  ReleaseTargets();
  m_requests.clear();
}

void cEffectBase::LoadShader(const std::string& folder, const std::string& name) {
  if (m_shaderManager != nullptr) m_shaderManager->Get(folder, name, name, 1);
}

cShader* cEffectBase::FindShader(const std::string& name) const {
  return m_shaderManager != nullptr ? m_shaderManager->Search(name) : nullptr;
}

bool cEffectBase::MakeCurrent(int32_t targetIndex) {
  cRenderTarget* target = GetTarget(targetIndex);
  if (target == nullptr) return false;
  if (m_device != nullptr) m_device->SetRenderTarget(target);
  return true;
}

void cEffectBase::Draw(cShader* shader, cTexture* t0, cTexture* t1, cTexture* t2, cTexture* t3) {
  if (shader == nullptr || m_spriteManager == nullptr) return;
  m_spriteManager->DrawFullscreenPass(0, shader, t0, t1, t2, t3);
}

void cEffectBase::DrawPass(int32_t targetIndex, cShader* shader, cTexture* t0, cTexture* t1, cTexture* t2,
                           cTexture* t3) {
  if (MakeCurrent(targetIndex)) Draw(shader, t0, t1, t2, t3);
}

cTexture* cEffectBase::ColorOf(cRenderTarget* target) {
  return target != nullptr ? target->GetColorTexture() : nullptr;
}

cTexture* cEffectBase::DepthOf(cRenderTarget* target) {
  return target != nullptr ? target->GetDepthTexture() : nullptr;
}

void cEffectBase::SetFloat(cShader* shader, const char* name, float value) {
  if (shader == nullptr) return;
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setFloat(&value, 1);
}

void cEffectBase::SetFloat2(cShader* shader, const char* name, float x, float y) {
  if (shader == nullptr) return;
  const float values[2] = {x, y};
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setFloat2(values, 1);
}

void cEffectBase::SetFloat3(cShader* shader, const char* name, float x, float y, float z) {
  if (shader == nullptr) return;
  const float values[3] = {x, y, z};
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setFloat3(values, 1);
}

// --- the chain's first effect ---

cEffectResize::cEffectResize() { AddTarget(1.0f, 1.0f, TargetTypeForFlags(m_flags)); }

int32_t cEffectResize::TargetTypeForFlags(int32_t flags) {
  if (flags & 0x2) return TYPE_RT_COLOR_TEXTURE;
  int32_t type = 0x6;
  if (flags & 0x8) {
    type = 0x46;
  } else if (flags & 0x10) {
    type = 0x86;
  }
  if (flags & 0x20) type |= TYPE_RT_NO_DEPTH_RESOLVE;
  return type;
}

void cEffectResize::SetTargetFlags(int32_t flags) {
  if (flags == m_flags) return;
  m_flags = flags;
  ClearRequests();
  AddTarget(1.0f, 1.0f, TargetTypeForFlags(flags));
}

void cEffectResize::Apply(cRenderTarget* input) {
  cShader* standard = nullptr;
  if (m_shaderManager != nullptr) {
    // Found first: asking the manager to load a loaded shader warns every frame.
    standard = m_shaderManager->Lookup("standard");
    if (standard == nullptr) standard = m_shaderManager->Get("shader/", "standard", "standard", 1);
  }
  DrawPass(0, standard, ColorOf(input));
}

}  // namespace zqv

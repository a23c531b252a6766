#include "effects/effect_chain.h"

#include "draw2d/sprite_manager.h"
#include "effects/effect_base.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/shader_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"

namespace zqv {

namespace {

constexpr const char kDepthSuffix[] = "_depth";
constexpr size_t kDepthSuffixLength = sizeof(kDepthSuffix) - 1;

}  // namespace

cEffectChain::cEffectChain() {
  if (cXKernel* kernel = GetKernel()) {
    m_device = kernel->m_d3d;
    m_targetManager = kernel->m_manRenderTarget;
    m_spriteManager = kernel->m_manSprite;
    m_shaderManager = kernel->m_manShader;
    m_camera = kernel->m_manCamera;
  }
  m_first = new cEffectResize();
  // Owned like the named effects, so that its released targets leave the
  // current output and the bound stages as theirs do.
  m_first->SetOwner(this);
}

cEffectChain::~cEffectChain() { Release(); }

cEffectBase* cEffectChain::AddEffect(const std::string& name, cEffectBase* effect) {
  m_effects.emplace_back(name, effect);
  if (effect != nullptr) effect->SetOwner(this);
  return effect;
}

cEffectBase* cEffectChain::FindEffect(const std::string& name) const {
  for (const NamedEffect& named : m_effects) {
    if (named.first == name) return named.second;
  }
  return nullptr;
}

float cEffectChain::ZeroRotation() {
  if (m_camera == nullptr) return 0.0f;
  const float degrees = m_camera->GetRotation();
  m_camera->SetRotation(0.0f);
  m_camera->RefreshRotation();
  return degrees;
}

void cEffectChain::RestoreRotation(float degrees) {
  if (m_camera == nullptr) return;
  m_camera->SetRotation(degrees);
  m_camera->RefreshRotation();
}

void cEffectChain::DrawSceneAndRun(DrawFunction& draw) {
  int32_t backWidth = 0;
  int32_t backHeight = 0;
  GetBackBufferSize(m_device, &backWidth, &backHeight);
  const float width = static_cast<float>(backWidth);
  const float height = static_cast<float>(backHeight);
  // A released chain has no first effect: the scene then draws into
  // whatever target is current and nothing runs from it.
  if (m_first == nullptr) {
    draw();
    return;
  }
  m_first->SetSize(width, height);
  m_current = m_first->GetOutput();
  if (m_device != nullptr) m_device->SetRenderTarget(m_current);
  draw();
  RunEffects(m_current);
}

void cEffectChain::RunAndBind(const std::function<void()>& run) {
  const float rotation = ZeroRotation();
  iRenderTarget* remembered = m_device != nullptr ? m_device->GetRenderTarget() : nullptr;
  run();
  if (m_device != nullptr) m_device->SetRenderTarget(remembered);
  BindTargetTextures();
  RestoreRotation(rotation);
}

void cEffectChain::Render(DrawFunction draw) {
  RunAndBind([&] { DrawSceneAndRun(draw); });
}

void cEffectChain::RenderFrom(cRenderTarget* target) {
  RunAndBind([&] { RunEffects(target); });
}

void cEffectChain::RenderToScreen(DrawFunction draw) {
  const float rotation = ZeroRotation();
  iRenderTarget* screen = m_device != nullptr ? m_device->GetRenderTarget() : nullptr;
  // Only a managed target can be an effect's output; the device's own
  // stand-in back buffer cannot, and then the result is copied instead.
  auto* screenTarget = dynamic_cast<cRenderTarget*>(screen);
  cEffectBase* last = nullptr;
  if (screenTarget != nullptr) {
    for (const NamedEffect& named : m_effects) {
      cEffectBase* effect = named.second;
      if (effect != nullptr && effect->IsEnabled() && !effect->IsAnchor()) last = effect;
    }
  }
  if (last != nullptr) last->SetExternalOutput(screenTarget);
  DrawSceneAndRun(draw);
  if (m_device != nullptr) m_device->SetRenderTarget(screen);
  if (last != nullptr) {
    last->SetExternalOutput(nullptr);
  } else {
    DrawStandard(m_current != nullptr ? m_current->GetColorTexture() : nullptr);
  }
  RestoreRotation(rotation);
}

void cEffectChain::RunEffects(cRenderTarget* input) {
  m_current = input;
  // Every effect is sized from the chain's input, not from its predecessor.
  const float width = input != nullptr ? static_cast<float>(input->GetWidth()) : 0.0f;
  const float height = input != nullptr ? static_cast<float>(input->GetHeight()) : 0.0f;
  for (const NamedEffect& named : m_effects) {
    cEffectBase* effect = named.second;
    if (effect == nullptr || !effect->IsEnabled()) continue;
    effect->SetInput(m_current);
    effect->SetSize(width, height);
    effect->Apply(m_current);
    m_current = effect->GetOutput();
  }
}

void cEffectChain::BindTargetTextures() {
  for (const sEffectBinding& binding : m_bindings) {
    if (binding.mesh == nullptr) continue;
    std::string name = binding.name;
    bool depth = false;
    // "_depth" alone is an effect's name, not the depth of "".
    if (name.size() > kDepthSuffixLength &&
        name.compare(name.size() - kDepthSuffixLength, kDepthSuffixLength, kDepthSuffix) == 0) {
      depth = true;
      name.resize(name.size() - kDepthSuffixLength);
    }
    cTexture* texture = nullptr;
    if (name == "last") {
      if (m_current != nullptr) texture = depth ? m_current->GetDepthTexture() : m_current->GetColorTexture();
    } else if (name == "base") {
      if (m_first != nullptr) texture = depth ? m_first->GetOutputDepthTexture() : m_first->GetOutputColorTexture();
    } else {
      cEffectBase* effect = FindEffect(name);
      if (effect == nullptr) continue;
      texture = depth ? effect->GetOutputDepthTexture() : effect->GetOutputColorTexture();
    }
    binding.mesh->SetTexture(static_cast<uint32_t>(binding.stage), texture);
  }
}

void cEffectChain::DrawStandard(cTexture* texture) {
  if (m_spriteManager == nullptr || m_shaderManager == nullptr) return;
  cShader* standard = m_shaderManager->Lookup("standard");  // a loaded one without the load's warning
  if (standard == nullptr) standard = m_shaderManager->Get("shader/", "standard", "standard", 1);
  if (standard == nullptr) return;
  m_spriteManager->DrawFullscreenPass(0, standard, texture);
}

void cEffectChain::DrawResult() { DrawStandard(m_current != nullptr ? m_current->GetColorTexture() : nullptr); }

void cEffectChain::DetachTarget(cRenderTarget* target) {
  if (target == nullptr) return;
  if (m_current == target) m_current = nullptr;
  cTexture* colour = target->GetColorTexture();
  if (colour == nullptr) return;
  for (const sEffectBinding& binding : m_bindings) {
    if (binding.mesh == nullptr) continue;
    const uint32_t stage = static_cast<uint32_t>(binding.stage);
    if (binding.mesh->GetTexture(stage) == colour) binding.mesh->SetTexture(stage, nullptr);
  }
}

void cEffectChain::ClearBindings() {
  for (const sEffectBinding& binding : m_bindings) {
    if (binding.mesh != nullptr) binding.mesh->SetTexture(static_cast<uint32_t>(binding.stage), nullptr);
  }
  m_bindings.clear();
}

void cEffectChain::AddBinding(cMesh* mesh, int32_t stage, std::string name) {
  for (const sEffectBinding& binding : m_bindings) {
    if (binding.mesh == mesh && binding.stage == stage && binding.name == name) return;
  }
  m_bindings.push_back({std::move(name), stage, mesh});
}

void cEffectChain::AddInput(cEffectBase* effect, int32_t index, const std::string& source) {
  for (const sEffectInputLink& link : m_inputLinks) {
    if (link.effect == effect && link.index == index && link.source == source) return;
  }
  m_inputLinks.push_back({source, index, effect});
}

void cEffectChain::Release() {
  delete m_first;
  m_first = nullptr;
  for (NamedEffect& named : m_effects) delete named.second;
  m_effects.clear();
  ClearBindings();
  m_current = nullptr;
}

}  // namespace zqv

// Effects that combine images or run one pass: add, blend, the named
// shader, the anchor, motion blur and depth of field.
#include "effects/post_effects.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"

namespace zqv {

// --- add and blend ---

cEffectCombine::cEffectCombine(const char* shaderName) : m_shaderName(shaderName) {
  LoadShader(kPostEffectFolder, shaderName);
  AddTarget(1.0f, 1.0f, TYPE_RT_COLOR_TEXTURE);
}

cEffectAdd::cEffectAdd() : cEffectCombine("add") {}

cEffectBlend::cEffectBlend() : cEffectCombine("blend") {}

void cEffectCombine::Apply(cRenderTarget* input) {
  cShader* shader = FindShader(m_shaderName);
  MakeCurrent(0);
  SetFloat(shader, "strength", m_strength);
  // Without "color" the target keeps what it held.
  cEffectBase* colour = GetInputEffect("color");
  if (colour == nullptr) return;
  Draw(shader, ColorOf(input), colour->GetOutputColorTexture());
}

// --- motion blur ---

cEffectMontionBlur::cEffectMontionBlur() {
  LoadShader(kPostEffectFolder, "motionblur");
  // For the prepare callback, which draws the velocity image with it.
  LoadShader(kPostEffectFolder, "velocity");
  AddTarget(1.0f, 1.0f, TYPE_RT_COLOR_TEXTURE);  // velocity A
  AddTarget(1.0f, 1.0f, TYPE_RT_COLOR_TEXTURE);  // velocity B
  AddTarget(1.0f, 1.0f, TYPE_RT_COLOR_TEXTURE);  // output
}

void cEffectMontionBlur::Apply(cRenderTarget* input) {
  const int32_t current = m_velocity;
  const bool prepared = static_cast<bool>(m_prepare);
  if (prepared && MakeCurrent(current)) m_prepare();
  MakeCurrent(2);
  if (cEffectBase* depthEffect = GetInputEffect("depth")) {
    cShader* shader = FindShader("motionblur");
    cTexture* depth = DepthOf(depthEffect->GetOutput());
    if (prepared) {
      Draw(shader, ColorOf(input), depth, ColorOf(GetTarget(current)), ColorOf(GetTarget(1 - current)));
    } else {
      Draw(shader, ColorOf(input), depth);
    }
  }
  // The velocity targets swap on every pass, drawn or not.
  m_velocity = 1 - current;
}

// --- depth of field ---

cEffectDOF::cEffectDOF() {
  LoadShader(kPostEffectFolder, "dof_select");
  LoadShader(kPostEffectFolder, "dof_depth");
  LoadShader(kPostEffectFolder, "dof");
  AddTarget(0.01f, 0.01f, TYPE_RT_COLOR_TEXTURE | TYPE_RT_COLOR_FLOAT);  // focus A
  AddTarget(0.01f, 0.01f, TYPE_RT_COLOR_TEXTURE | TYPE_RT_COLOR_FLOAT);  // focus B
  AddTarget(0.5f, 0.5f, TYPE_RT_COLOR_TEXTURE);                          // blur amount
  AddTarget(1.0f, 1.0f, TYPE_RT_COLOR_TEXTURE);                          // output
}

void cEffectDOF::Apply(cRenderTarget* input) {
  cEffectBase* depthEffect = GetInputEffect("depth");
  cEffectBase* colourEffect = GetInputEffect("color");
  // Both are needed; without them the frame draws nothing, like add.
  if (depthEffect == nullptr || colourEffect == nullptr) return;
  const int32_t focus = m_focus;
  cTexture* depth = DepthOf(depthEffect->GetOutput());

  cShader* select = FindShader("dof_select");
  if (MakeCurrent(focus)) {
    SetFloat2(select, "focusPoint", m_focusX, m_focusY);
    // Each focus target reads the other's value of the previous frame.
    Draw(select, ColorOf(GetTarget(1 - focus)), depth);
  }
  DrawPass(2, FindShader("dof_depth"), depth, ColorOf(GetTarget(focus)));
  // A disabled blur has no targets: its target n / 3 is then null and
  // binds no texture.
  const int32_t blurTargets = static_cast<int32_t>(colourEffect->GetTargets().size());
  DrawPass(3, FindShader("dof"), ColorOf(input), ColorOf(colourEffect->GetInput()), ColorOf(GetTarget(2)),
           ColorOf(colourEffect->GetTarget(blurTargets / 3)));
  m_focus = 1 - focus;
}

// --- named shader ---

cEffectShader::cEffectShader(std::string shaderName) : m_shaderName(std::move(shaderName)) {
  LoadShader(kPostEffectFolder, m_shaderName);
  AddTarget(1.0f, 1.0f, TYPE_RT_COLOR_TEXTURE);
}

void cEffectShader::Apply(cRenderTarget* input) {
  cShader* shader = FindShader(m_shaderName);
  if (cEffectBase* depthEffect = GetInputEffect("depth")) {
    DrawPass(0, shader, ColorOf(input), DepthOf(depthEffect->GetOutput()));
  } else {
    DrawPass(0, shader, ColorOf(input));
  }
}

// --- anchor ---

cEffectAnchor::~cEffectAnchor() {
  if (m_held != nullptr) m_held->RefSub();
  m_held = nullptr;
}

void cEffectAnchor::Apply(cRenderTarget* input) {
  if (input == m_held) return;
  if (input != nullptr) input->RefAdd();
  if (m_held != nullptr) m_held->RefSub();
  m_held = input;
}

cTexture* cEffectAnchor::GetOutputColorTexture() { return ColorOf(m_held); }

}  // namespace zqv

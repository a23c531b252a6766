// The post effects a chain runs. Each requests its targets and loads its
// shader programs when constructed, and draws full-screen passes (blend
// mode 0) from its input into its own targets when applied. Effects that
// combine images read their extra inputs from m_inputs: "color" and
// "depth". Shaders live in "shader/posteffect/" ("glow" in "shader/").
#pragma once

#include <cstdint>
#include <string>

#include "effects/effect_base.h"

namespace zqv {

// Where the post effects' programs are.
inline constexpr char kPostEffectFolder[] = "shader/posteffect/";

// Two passes of "blurVH" per level; level k works at 2^-k of the size.
class cEffectBlur : public cEffectBase {
 public:
  explicit cEffectBlur(float scale);
  ~cEffectBlur() override = default;
  // Re-requests two targets per level.
  void SetLevels(int32_t levels) override;
  void Apply(cRenderTarget* input) override;

  float m_spread = 1.0f;
};

// Six "blurGlow" passes, halving one direction per pass.
class cEffectGlowBlur : public cEffectBase {
 public:
  explicit cEffectGlowBlur(float scale);
  ~cEffectGlowBlur() override = default;
  void SetLevels(int32_t) override {}
  void Apply(cRenderTarget* input) override;
};

// The bright parts of the input ("glow").
class cEffectGlow : public cEffectBase {
 public:
  explicit cEffectGlow(float scale);
  ~cEffectGlow() override = default;
  void Apply(cRenderTarget* input) override;
};

// The input combined with the "color" input's image by shader name; nothing
// is drawn while "color" is not set.
class cEffectCombine : public cEffectBase {
 public:
  ~cEffectCombine() override = default;
  void Apply(cRenderTarget* input) override;
  void setStrength(float strength) override { m_strength = strength; }

  float m_strength = 1.0f;

 protected:
  explicit cEffectCombine(const char* shaderName);

 private:
  const char* m_shaderName;
};

// Input plus "color", times strength ("add").
class cEffectAdd : public cEffectCombine {
 public:
  cEffectAdd();
};

// "color" mixed towards the input by strength ("blend").
class cEffectBlend : public cEffectCombine {
 public:
  cEffectBlend();
};

// Blurs the input along this frame's and the last frame's velocity images,
// which the prepare callback draws into two alternating targets.
class cEffectMontionBlur : public cEffectBase {
 public:
  cEffectMontionBlur();
  ~cEffectMontionBlur() override = default;
  void Apply(cRenderTarget* input) override;

  int32_t GetVelocityIndex() const { return m_velocity; }

 private:
  int32_t m_velocity = 0;
};

// Depth of field: the focus depth at the focus point, kept in two tiny
// float targets that alternate, a blur amount per pixel, then a mix of the
// sharp image and the "color" blur's levels.
class cEffectDOF : public cEffectBase {
 public:
  cEffectDOF();
  ~cEffectDOF() override = default;
  void Apply(cRenderTarget* input) override;

  int32_t GetFocusIndex() const { return m_focus; }

  float m_focusX = 0.5f;
  float m_focusY = 0.5f;

 private:
  int32_t m_focus = 0;
};

// One pass of a shader given by name, with the "depth" input's depth in
// stage 1 when set.
class cEffectShader : public cEffectBase {
 public:
  explicit cEffectShader(std::string shaderName);
  ~cEffectShader() override = default;
  void Apply(cRenderTarget* input) override;

  const std::string& GetShaderName() const { return m_shaderName; }

 private:
  std::string m_shaderName;
};

// Pins the image at its place in the chain: it holds a counted reference to
// its input target and gives it as its output; it draws nothing.
class cEffectAnchor : public cEffectBase {
 public:
  cEffectAnchor() = default;
  ~cEffectAnchor() override;
  bool IsAnchor() const override { return true; }
  void Apply(cRenderTarget* input) override;
  cRenderTarget* GetTarget(int32_t) override { return GetOutput(); }
  cRenderTarget* GetOutput() override { return m_held; }
  cTexture* GetOutputColorTexture() override;

 private:
  cRenderTarget* m_held = nullptr;
};

// Rain or snow over the input; the glass shaders are loaded for the
// table's materials.
class cEffectRain : public cEffectBase {
 public:
  explicit cEffectRain(float scale);
  ~cEffectRain() override = default;
  void Apply(cRenderTarget* input) override;

  bool m_snow = false;
  float m_density = 2.0f;
};

}  // namespace zqv

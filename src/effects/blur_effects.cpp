// The blurs and the glow: passes at falling resolutions.
#include <algorithm>
#include <cmath>

#include "effects/post_effects.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"

namespace zqv {

namespace {

// A step of k pixels in texture units, for sizes that may still be 0 (no
// device, a missing source): a zero size would put an infinity into the
// uniform.
float PixelStep(float k, int32_t pixels) { return k / static_cast<float>(std::max(1, pixels)); }

}  // namespace

cEffectBlur::cEffectBlur(float scale) {
  SetInitialScale(scale);
  LoadShader(kPostEffectFolder, "blurVH");
  cEffectBlur::SetLevels(3);
}

void cEffectBlur::SetLevels(int32_t levels) {
  m_levels = levels;
  ClearRequests();
  for (int32_t level = 0; level < levels; ++level) {
    const float fraction = std::ldexp(1.0f, -level);
    AddTarget(fraction, fraction, TYPE_RT_COLOR_TEXTURE);
    AddTarget(fraction, fraction, TYPE_RT_COLOR_TEXTURE);
  }
}

void cEffectBlur::Apply(cRenderTarget* input) {
  cShader* shader = FindShader("blurVH");
  // Both passes of a level blur in both directions with the same step:
  // one back-buffer pixel times the spread.
  int32_t backWidth = 0;
  int32_t backHeight = 0;
  GetBackBufferSize(m_device, &backWidth, &backHeight);
  const float stepX = PixelStep(1.0f, backWidth);
  const float stepY = PixelStep(1.0f, backHeight);
  cRenderTarget* source = input;
  for (int32_t pass = 0; pass < 2 * m_levels; ++pass) {
    SetFloat3(shader, "screenSize", stepX, stepY, m_spread);
    DrawPass(pass, shader, ColorOf(source));
    source = GetTarget(pass);
  }
}

cEffectGlowBlur::cEffectGlowBlur(float scale) {
  SetInitialScale(scale);
  LoadShader(kPostEffectFolder, "blurGlow");
  const float sizes[6][2] = {{0.5f, 1.0f},   {0.5f, 0.5f},    {0.25f, 0.5f},
                             {0.25f, 0.25f}, {0.125f, 0.25f}, {0.125f, 0.125f}};
  for (const auto& size : sizes) AddTarget(size[0], size[1], TYPE_RT_COLOR_TEXTURE);
}

void cEffectGlowBlur::Apply(cRenderTarget* input) {
  cShader* shader = FindShader("blurGlow");
  cRenderTarget* source = input;
  for (int32_t pass = 0; pass < 6; ++pass) {
    // The step grows with the pass and alternates between the axes of the
    // source being read; the first pass only halves the width.
    const float k = static_cast<float>(std::min(pass, 3));
    const int32_t width = source != nullptr ? source->GetWidth() : 0;
    const int32_t height = source != nullptr ? source->GetHeight() : 0;
    if (pass % 2 == 0) {
      SetFloat2(shader, "screenSize", PixelStep(k, width), 0.0f);
    } else {
      SetFloat2(shader, "screenSize", 0.0f, PixelStep(k, height));
    }
    DrawPass(pass, shader, ColorOf(source));
    source = GetTarget(pass);
  }
}

cEffectGlow::cEffectGlow(float scale) {
  SetInitialScale(scale);
  LoadShader("shader/", "glow");
  AddTarget(1.0f, 1.0f, TYPE_RT_COLOR_TEXTURE);
}

void cEffectGlow::Apply(cRenderTarget* input) { DrawPass(0, FindShader("glow"), ColorOf(input)); }

}  // namespace zqv

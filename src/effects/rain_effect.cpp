// Rain or snow on the table glass.
#include "draw2d/sprite_manager.h"
#include "effects/post_effects.h"
#include "gfx/render_target_manager.h"

namespace zqv {

namespace {

constexpr float kWeatherIntensity = 1.2f;

}  // namespace

cEffectRain::cEffectRain(float scale) {
  SetInitialScale(scale);
  // Only the two "_add" programs draw here; the others are loaded so that
  // they exist by name for the table's glass materials.
  for (const char* name : {"rain_pre", "rain_add", "rain_greenmask", "snow_add", "rain_glass", "snow_glass"}) {
    LoadShader(kPostEffectFolder, name);
  }
  AddTarget(1.0f, 1.0f, TYPE_RT_COLOR_TEXTURE);
}

void cEffectRain::Apply(cRenderTarget* input) {
  if (m_spriteManager != nullptr) m_spriteManager->RaiseLayer();
  MakeCurrent(0);
  cTexture* image = ColorOf(input);
  if (m_snow) {
    cShader* shader = FindShader("snow_add");
    SetFloat(shader, "rainIntensity", kWeatherIntensity);
    Draw(shader, image);
  } else {
    cShader* shader = FindShader("rain_add");
    SetFloat(shader, "rainIntensity", kWeatherIntensity);
    SetFloat(shader, "rainDensity", m_density);
    Draw(shader, image);
  }
  if (m_spriteManager != nullptr) m_spriteManager->LowerLayer();
}

}  // namespace zqv

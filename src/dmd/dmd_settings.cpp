// The display's settings: the tint, text placement, sound channels and the
// colour display's "colorDMD" vector.
#include <cmath>
#include <cstdlib>

#include "dmd/dmd.h"
#include "dmd/internal/settings.h"
#include "gfx/render_device.h"

namespace zqv {

void cDMDSettings::SetTint(float red, float green, float blue) {
  cDMD::cLock lock(&m_display);
  m_tint[0] = red;
  m_tint[1] = green;
  m_tint[2] = blue;
  m_tint[3] = 0.0f;
}

void cDMDSettings::SetColorDMD(float red, float green, float blue) {
  // Update writes it to the shader under the render-device lock.
  cXScopedLock deviceLock(cXD3D::GetLock());
  m_colorDMD[0] = red;
  m_colorDMD[1] = green;
  m_colorDMD[2] = blue;
}

void cDMDSettings::SetHue(float a, float s) {
  // The angle in single precision, cos and sin in double.
  const float r = (360.0f - a) * 3.1415927f / 180.0f;
  cXScopedLock deviceLock(cXD3D::GetLock());
  m_colorDMD[0] = static_cast<float>(s * std::cos(static_cast<double>(r)));
  m_colorDMD[1] = static_cast<float>(s * std::sin(static_cast<double>(r)));
}

void cDMDSettings::AddSoundChannels(const char* text) {
  // Integers separated by commas; reading stops at the first place that is
  // not one ("1,,2" gives 1).
  if (text == nullptr) return;
  cDMD::cLock lock(&m_display);
  const char* at = text;
  while (*at != '\0') {
    char* end = nullptr;
    const long value = std::strtol(at, &end, 10);
    if (end == at) return;
    m_soundChannels.push_back(static_cast<int16_t>(value));
    if (*end != ',') return;
    at = end + 1;
  }
}

void cDMDSettings::SetPosition(int32_t align, float x, float y) {
  cDMD::cLock lock(&m_display);
  m_align = align;
  m_positionX = x;
  m_positionY = y;
}

void cDMDSettings::SetScale(float scale) {
  cDMD::cLock lock(&m_display);
  m_scale = scale;
}

void cDMDSettings::SetMargin(float margin) {
  cDMD::cLock lock(&m_display);
  m_margin = margin;
}

}  // namespace zqv

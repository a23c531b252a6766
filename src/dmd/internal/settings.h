// The display's settings from the animation file and the play options: the
// background tint, the text position, alignment, scale and margin, the
// sound channels and the colour display's "colorDMD" vector.
#pragma once

#include <cstdint>
#include <vector>

namespace zqv {

class cDMD;

class cDMDSettings {
 public:
  explicit cDMDSettings(const cDMD& display) : m_display(display) {}

  // Background colour, red, green and blue in 0..255 (under the display lock).
  void SetTint(float red, float green, float blue);
  const float* GetTint() const { return m_tint; }
  std::vector<int16_t>& GetSoundChannels() { return m_soundChannels; }
  // "colorDMD", written under the render-device lock that Update takes.
  const float* GetColorDMD() const { return m_colorDMD; }
  void SetColorDMD(float red, float green, float blue);
  // The colour display's hue vector, the first two values of "colorDMD":
  // length s at the angle 360 - a degrees.
  void SetHue(float a, float s);
  float GetScale() const { return m_scale; }
  float GetMargin() const { return m_margin; }
  float GetPositionX() const { return m_positionX; }
  float GetPositionY() const { return m_positionY; }
  int32_t GetAlign() const { return m_align; }

  // The animation file's settings; each under the display lock.
  void AddSoundChannels(const char* text);
  void SetPosition(int32_t align, float x, float y);
  void SetScale(float scale);
  void SetMargin(float margin);

 private:
  const cDMD& m_display;
  std::vector<int16_t> m_soundChannels;
  float m_tint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_positionX = 0.0f;
  float m_positionY = 0.0f;
  int32_t m_align = 0;
  float m_scale = 1.0f;
  float m_margin = 0.0f;
  float m_colorDMD[3] = {1.0f, 1.0f, 1.0f};
};

}  // namespace zqv

#include "draw2d/screen_fade.h"

#include <algorithm>

#include "draw2d/line_batch.h"

namespace zqv {

void cScreenFade::SetFrom(float r, float g, float b, float a) {
  cXScopedLock guard(m_lock);
  m_from[0] = r;
  m_from[1] = g;
  m_from[2] = b;
  m_from[3] = a;
}

void cScreenFade::SetTo(float r, float g, float b, float a) {
  cXScopedLock guard(m_lock);
  m_to[0] = r;
  m_to[1] = g;
  m_to[2] = b;
  m_to[3] = a;
}

void cScreenFade::Reset() {
  cXScopedLock guard(m_lock);
  m_time = 0.0f;
  std::copy(std::begin(m_from), std::end(m_from), std::begin(m_current));
}

void cScreenFade::Start() {
  cXScopedLock guard(m_lock);
  m_running = true;
}

void cScreenFade::Advance(float step) {
  cXScopedLock guard(m_lock);
  if (!m_running) return;
  m_time = std::min(1.0f, m_time + std::max(step, 0.0f));
  for (int i = 0; i < 4; ++i) m_current[i] = m_from[i] + (m_to[i] - m_from[i]) * m_time;
  if (m_time >= 1.0f) m_running = false;
}

bool cScreenFade::IsRunning() {
  cXScopedLock guard(m_lock);
  return m_running;
}

bool cScreenFade::HasFinished() {
  cXScopedLock guard(m_lock);
  return !m_running && m_time >= 1.0f;
}

float cScreenFade::GetTime() {
  cXScopedLock guard(m_lock);
  return m_time;
}

void cScreenFade::GetColour(float out[4]) {
  cXScopedLock guard(m_lock);
  std::copy(std::begin(m_current), std::end(m_current), out);
}

void DrawSelectHighlight(cScreenFade& fade) {
  float colour[4];
  fade.GetColour(colour);
  DrawSelectHighlight(colour);
}

}  // namespace zqv

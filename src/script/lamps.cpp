#include "script/lamps.h"

namespace zqv {

XMLEventLamps::XMLEventLamps(XMLEventBase* script) : m_lamps(kCount), m_script(script) {
  for (sLampEntry& lamp : m_lamps) resetLamp(lamp);
}

sLampEntry* XMLEventLamps::getLamp(int32_t index) {
  if (index < 0 || index >= kCount) return nullptr;
  return &m_lamps[static_cast<size_t>(index)];
}

void XMLEventLamps::update(float dt) { (void)dt; }

void XMLEventLamps::reset() {
  for (sLampEntry& lamp : m_lamps) resetLamp(lamp);
}

void XMLEventLamps::resetLamp(sLampEntry& lamp) {
  lamp.status = LAMPS_OFF;
  lamp.timer = kInfinite;
  lamp.afterStatus = LAMPS_OFF;
  lamp.afterTimer = 0.0f;
  lamp.frequency = 1.0f;
  lamp.intensity = 1.0f;
  lamp.feedbackMode = 0;
  lamp.feedbackTime = 0.0f;
  lamp.feedbackPhase = lamp.phase;
}

}  // namespace zqv

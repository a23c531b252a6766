#include "script/lamps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "kernel/debug.h"
#include "kernel/random.h"
#include "model/mesh.h"
#include "model/render_state.h"
#include "script/event_base.h"
#include "script/lamp_groups.h"
#include "script/script_values.h"

namespace zqv {

namespace {

// The single-precision 2 pi, widened: phases wrap at it.
constexpr double kTwoPi = static_cast<double>(6.2831855f);
constexpr float kPi = 3.14159265f;
// (1 - cos(5 pi / 6)) / 2: a steady lamp peaks there, a flashing one at 255.
constexpr float kSteadyPeak = 0.9330127f;

// Mesh shape codes the brightness tests.
constexpr int32_t kShapeLamp = 19;
constexpr int32_t kShapeGlowLamp = 20;
constexpr int32_t kShapeBulb = 32;

// Morse patterns as element lengths; 0 is a pause.
constexpr float kMorseSOS[] = {1, 1, 1, 0, 3, 3, 3, 0, 1, 1, 1};
constexpr float kMorseA[] = {1, 2};
constexpr float kMorseZ[] = {3, 3, 1, 1};

float ElementDuration(float length) { return length == 0.0f ? 0.45f : 0.15f * length; }

// The feedback angle for the time left of a Morse pattern: each element one
// smooth pulse (the angle from -pi/2 to pi/2), pauses dark (pi/2).
void MorsePhase(const float* pattern, size_t count, sLampEntry& lamp) {
  if (lamp.feedbackTime > 99.0f) {
    float total = 0.0f;
    for (size_t k = 0; k < count; ++k) total += ElementDuration(pattern[k]);
    lamp.feedbackTime = total;
  }
  lamp.feedbackPhase = kPi / 2.0f;
  float sum = 0.0f;
  for (size_t k = count; k-- > 0;) {
    const float duration = ElementDuration(pattern[k]);
    sum += duration;
    if (sum > lamp.feedbackTime) {
      if (pattern[k] != 0.0f) lamp.feedbackPhase = ((sum - lamp.feedbackTime) / duration - 0.5f) * kPi;
      return;
    }
  }
}

}  // namespace

XMLEventLamps::XMLEventLamps(XMLEventBase* script)
    : m_lamps(kCount), m_script(script), m_groups(std::make_unique<XMLEventLampGroups>(this)) {
  for (int32_t i = 0; i < kCount; ++i) {
    setStatus(i, LAMPS_OFF);
    sLampEntry& lamp = m_lamps[static_cast<size_t>(i)];
    lamp.afterStatus = LAMPS_OFF;
    lamp.afterTimer = 0.0f;
    lamp.timer = kInfinite;
  }
}

XMLEventLamps::~XMLEventLamps() = default;

sLampEntry* XMLEventLamps::getLamp(int32_t index) {
  if (index < 0 || index >= kCount) return nullptr;
  return &m_lamps[static_cast<size_t>(index)];
}

int32_t XMLEventLamps::getStatus(int32_t index) {
  const sLampEntry* lamp = getLamp(index);
  return lamp != nullptr ? lamp->status : -1;
}

sLampEntry* XMLEventLamps::setStatus(int32_t index, int32_t status) {
  sLampEntry* lamp = getLamp(index);
  if (lamp == nullptr) return nullptr;
  if (lamp->status != status) {
    lamp->timer = kInfinite;
    lamp->phase = m_phase;
  }
  lamp->status = status;
  lamp->afterStatus = LAMPS_OFF;
  lamp->afterTimer = 0.0f;
  lamp->frequency = 1.0f;
  lamp->intensity = 1.0f;
  lamp->feedbackMode = LAMP_FEEDBACK_NONE;
  lamp->feedbackTime = 0.0f;
  lamp->feedbackPhase = lamp->phase;
  updateIntensity(index);
  return lamp;
}

float XMLEventLamps::getTimer(int32_t index) {
  const sLampEntry* lamp = getLamp(index);
  return lamp != nullptr ? lamp->timer : 0.0f;
}

void XMLEventLamps::setTimer(int32_t index, float seconds) {
  if (sLampEntry* lamp = getLamp(index)) {
    lamp->timer = seconds;
    lamp->phase = m_phase;
  }
}

void XMLEventLamps::setAfterStatus(int32_t index, int32_t status) {
  if (sLampEntry* lamp = getLamp(index)) lamp->afterStatus = status;
}

void XMLEventLamps::setAfterTimer(int32_t index, float seconds) {
  if (sLampEntry* lamp = getLamp(index)) lamp->afterTimer = seconds;
}

float XMLEventLamps::getFrequency(int32_t index) {
  const sLampEntry* lamp = getLamp(index);
  return lamp != nullptr ? lamp->frequency : 0.0f;
}

void XMLEventLamps::setFrequency(int32_t index, float value) {
  if (sLampEntry* lamp = getLamp(index)) lamp->frequency = value;
}

float XMLEventLamps::getIntensity(int32_t index) {
  const sLampEntry* lamp = getLamp(index);
  return lamp != nullptr ? lamp->intensity : 0.0f;
}

void XMLEventLamps::setIntensity(int32_t index, float value) {
  if (sLampEntry* lamp = getLamp(index)) lamp->intensity = value;
}

void XMLEventLamps::setLampTimerEnable(int32_t index, int32_t enable) {
  if (sLampEntry* lamp = getLamp(index)) lamp->lampTimerEnable = enable;
}

void XMLEventLamps::setFeedback(int32_t index, int32_t mode, float seconds) {
  if (sLampEntry* lamp = getLamp(index)) {
    lamp->feedbackMode = mode;
    lamp->feedbackTime = seconds;
  }
}

sLampEntry* XMLEventLamps::addMesh(int32_t index, cMesh* mesh) {
  sLampEntry* lamp = getLamp(index);
  if (lamp == nullptr || mesh == nullptr) return lamp;
  if (index < kEffectLamps) {
    const VECTOR3 centre = mesh->GetCenter();
    m_minX = std::min(m_minX, centre.x);
    m_minZ = std::min(m_minZ, centre.z);
    m_maxX = std::max(m_maxX, centre.x);
    m_maxZ = std::max(m_maxZ, centre.z);
  }
  lamp->meshes.push_back(mesh);
  return lamp;
}

void XMLEventLamps::setFlickerChance(int32_t perMille) {
  // The magnitude; the most negative integer has none and counts as the largest.
  m_flickerChance = perMille == INT32_MIN ? INT32_MAX : std::abs(perMille);
}

void XMLEventLamps::startEffect(int32_t type, float duration, int32_t loop) {
  if (m_effectLoop != 0) {
    // A looping effect only gives way to a stop.
    if (type != 0) return;
    m_effectType = 0;
    m_effectLoop = loop;
    m_effectElapsed = 0.0f;
    m_effectDuration = duration;
    return;
  }
  m_effectType = type;
  m_effectLoop = loop;
  m_effectElapsed = 0.0f;
  m_effectDuration = duration;
  const float spanX = m_maxX - m_minX;
  const float spanZ = m_maxZ - m_minZ;
  const float centreX = (m_minX + m_maxX) / 2.0f;
  const float centreZ = (m_minZ + m_maxZ) / 2.0f;
  const float lowZ = m_minZ - 0.25f * spanZ;
  const float highZ = m_maxZ + 0.25f * spanZ;
  const float lowX = m_minX - 0.25f * spanX;
  const float highX = m_maxX + 0.25f * spanX;
  auto path = [this](float startX, float startZ, float endX, float endZ) {
    m_startX = startX;
    m_startZ = startZ;
    m_endX = endX;
    m_endZ = endZ;
  };
  switch (type) {
    case 1: path(centreX, lowZ, centreX, highZ); break;
    case 2: path(centreX, highZ, centreX, lowZ); break;
    case 3: path(lowX, centreZ, highX, centreZ); break;
    case 4: path(highX, centreZ, lowX, centreZ); break;
    case 5: path(0.0f, 0.0f, 10.0f, 0.0f); break;
    default: break;  // the last path stays
  }
  m_currentX = m_startX;
  m_currentZ = m_startZ;
}

void XMLEventLamps::getEffectRect(float out[4]) const {
  out[0] = m_minX;
  out[1] = m_minZ;
  out[2] = m_maxX;
  out[3] = m_maxZ;
}

void XMLEventLamps::getEffectPath(float start[2], float end[2], float current[2]) const {
  start[0] = m_startX;
  start[1] = m_startZ;
  end[0] = m_endX;
  end[1] = m_endZ;
  current[0] = m_currentX;
  current[1] = m_currentZ;
}

void XMLEventLamps::saveSnapshot(const std::string& name) {
  if (m_snapshots.count(name) != 0) return;  // never overwritten
  std::vector<sLampEntry>& copy = m_snapshots[name];
  copy = m_lamps;
  // The per-lamp pause is not part of a snapshot.
  for (sLampEntry& lamp : copy) lamp.lampTimerEnable = 1;
}

void XMLEventLamps::loadSnapshot(const std::string& name, const std::vector<int32_t>* flags) {
  if (flags == nullptr) return;
  auto found = m_snapshots.find(name);
  if (found == m_snapshots.end()) return;
  m_phase = 0.0f;
  const std::vector<sLampEntry>& saved = found->second;
  for (size_t i = 0; i < m_lamps.size() && i < saved.size(); ++i) {
    if (i < flags->size() && (*flags)[i] != 0) continue;  // remembered: keeps its live state
    sLampEntry& lamp = m_lamps[i];
    const sLampEntry& from = saved[i];
    lamp.meshes = from.meshes;
    lamp.status = from.status;
    lamp.timer = from.timer;
    lamp.afterStatus = from.afterStatus;
    lamp.afterTimer = from.afterTimer;
    lamp.frequency = from.frequency;
    lamp.intensity = from.intensity;
    lamp.feedbackMode = from.feedbackMode;
    lamp.feedbackTime = from.feedbackTime;
    lamp.feedbackPhase = from.feedbackPhase;
    lamp.timerRunning = from.timerRunning;
    lamp.phase = m_phase;
  }
  m_snapshots.erase(found);  // a snapshot is loaded once
  updateIntensities();
}

void XMLEventLamps::eraseSnapshot(const std::string& name) { m_snapshots.erase(name); }

void XMLEventLamps::copySnapshotsTo(LampSnapshotMap& other) const { other = m_snapshots; }

void XMLEventLamps::copySnapshotsFrom(const LampSnapshotMap& other) {
  if (&other != &m_snapshots) m_snapshots = other;
}

void XMLEventLamps::stepPhase(float t, float& angle, float dt) const {
  const float l = t <= -5.0f ? 1.0f : static_cast<float>(std::max(0.0, 0.2 * static_cast<double>(t)));
  if (l >= 1.0f) {
    angle = m_phase;  // in step with every other lamp
  } else {
    angle = angle + (40.0f - 40.0f * l + 8.0f) * dt;  // 8 to 48 rad/s, faster toward the end
  }
  angle = static_cast<float>(std::fmod(static_cast<double>(angle), kTwoPi));
}

void XMLEventLamps::stepFeedback(sLampEntry& lamp, float dt) {
  if (!(lamp.feedbackTime > 0.0f)) return;
  lamp.feedbackTime -= dt;
  switch (lamp.feedbackMode) {
    case LAMP_FEEDBACK_QUICK_FLASH: stepPhase(7.0f * lamp.feedbackTime, lamp.feedbackPhase, dt); break;
    case LAMP_FEEDBACK_MORSE_SOS: MorsePhase(kMorseSOS, std::size(kMorseSOS), lamp); break;
    case LAMP_FEEDBACK_MORSE_A: MorsePhase(kMorseA, std::size(kMorseA), lamp); break;
    case LAMP_FEEDBACK_MORSE_Z: MorsePhase(kMorseZ, std::size(kMorseZ), lamp); break;
    default: break;
  }
  if (lamp.feedbackTime <= 0.0f) {
    lamp.feedbackTime = 0.0f;
    lamp.feedbackMode = LAMP_FEEDBACK_NONE;
  }
}

void XMLEventLamps::stepTimer(int32_t index, float dt) {
  sLampEntry& lamp = m_lamps[static_cast<size_t>(index)];
  if (lamp.timer > 0.0f || lamp.timer <= -5.0f) {
    lamp.timerRunning = 1;
    if (lamp.timer > 0.0f && m_timersEnabled != 0 && lamp.lampTimerEnable != 0) {
      lamp.timer = std::max(0.0f, lamp.timer - dt);
    }
    if (lamp.status == LAMPS_OFF || lamp.status == LAMPS_FLASHING) stepPhase(lamp.timer, lamp.phase, dt);
    return;
  }
  if (lamp.timerRunning != 1) return;

  // The count-down ended in an earlier update: the after-action, then the event.
  lamp.timerRunning = 0;
  lamp.timer = 0.0f;
  lamp.phase = 0.0f;
  const float afterTimer = lamp.afterTimer;
  setStatus(index, lamp.afterStatus);
  lamp.timer = afterTimer;
  lamp.phase = m_phase;
  if (m_script != nullptr) m_script->callEvent(StringFormat("_lamp%d", index).c_str(), nullptr, nullptr);
}

void XMLEventLamps::stepEffect(float dt) {
  if (m_effectType == 0) return;
  // A zero duration stays at the start rather than dividing by it.
  const float f = m_effectDuration > 0.0f ? m_effectElapsed / m_effectDuration : 0.0f;
  m_currentX = m_startX + (m_endX - m_startX) * f;
  m_currentZ = m_startZ + (m_endZ - m_startZ) * f;
  m_effectElapsed += dt;
  if (m_effectElapsed > m_effectDuration) {
    m_effectElapsed = 0.0f;
    if (m_effectLoop == 0) {
      m_effectDuration = 0.0f;
      m_effectType = 0;
    }
  }
}

void XMLEventLamps::update(float dt) {
  m_groups->update(dt);
  m_phase = static_cast<float>(std::fmod(static_cast<double>(dt * 8.0f + m_phase), kTwoPi));
  for (int32_t i = 0; i < kCount; ++i) {
    stepFeedback(m_lamps[static_cast<size_t>(i)], dt);
    stepTimer(i, dt);
  }
  stepEffect(dt);
  updateIntensities();
}

float XMLEventLamps::effectBrightness(const sLampEntry& lamp, cMesh* first) const {
  if (m_effectType == 0) {
    if (lamp.feedbackMode != LAMP_FEEDBACK_NONE) return std::cos(lamp.feedbackPhase);
    switch (lamp.status) {
      case LAMPS_OFF: return lamp.timer > 0.0f ? std::cos(lamp.phase) : 0.0f;
      case LAMPS_FLASHING: return std::cos(lamp.frequency * lamp.phase);
      default: return 1.0f;  // on, quick flashing and anything else: steady
    }
  }
  const VECTOR3 p = first->GetCenter();
  switch (m_effectType) {
    case 1:
    case 2: return 1.0f - std::min(1.0f, 0.03f * std::fabs(p.z - m_currentZ));
    case 3:
    case 4: return 1.0f - std::min(1.0f, 0.03f * std::fabs(p.x - m_currentX));
    case 5: return std::fabs(std::sin(m_currentX));
    default: return 1.0f;
  }
}

void XMLEventLamps::updateIntensity(int32_t index) {
  const sLampEntry* lamp = getLamp(index);
  if (lamp == nullptr || lamp->meshes.empty()) return;
  float b = effectBrightness(*lamp, lamp->meshes.front());

  if (NextRandom() % 1000 < m_flickerChance) {
    const double s = std::fabs(
        std::sin(2.0 * static_cast<double>(static_cast<float>(index) / 100.0f) + static_cast<double>(m_phase)));
    b = static_cast<float>((1.0 - static_cast<double>(NextRandom() % 10) * 0.1 * s) * static_cast<double>(b));
  }

  // Squared: a flashing lamp's brightness is cos^2 of its phase.
  float v = std::clamp(b * b, 0.0f, 1.0f) * 255.0f;
  if (lamp->status != LAMPS_FLASHING) v *= kSteadyPeak;
  v = std::min(255.0f, v) * lamp->intensity;

  const int32_t opacity = static_cast<int32_t>(TruncateToInt(v));
  for (cMesh* mesh : lamp->meshes) {
    sMeshRenderState* state = mesh->RenderState;
    if (state == nullptr) continue;
    int32_t visible = 0;  // big lamps and anything else stay hidden
    switch (mesh->l_pPhySettings.Device) {
      case kShapeLamp: visible = v > 0.01f || m_prism ? 1 : 0; break;
      case kShapeGlowLamp: visible = v > 0.01f ? 1 : 0; break;
      case kShapeBulb: visible = 1; break;
      default: break;
    }
    sMeshRenderState::Write(state->Opacity, opacity);
    sMeshRenderState::Write(state->Visible, visible);
  }
}

void XMLEventLamps::updateIntensities() {
  for (int32_t i = 0; i < kCount; ++i) updateIntensity(i);
}

void XMLEventLamps::reset() {
  m_snapshots.clear();
  for (int32_t i = 0; i < kCount; ++i) {
    setStatus(i, LAMPS_OFF);
    sLampEntry& lamp = m_lamps[static_cast<size_t>(i)];
    for (cMesh* mesh : lamp.meshes) {
      if (mesh->RenderState == nullptr) continue;
      sMeshRenderState::Write(mesh->RenderState->Visible, m_prism ? 1 : 0);
      sMeshRenderState::Write(mesh->RenderState->Opacity, 0);
    }
    lamp.afterStatus = LAMPS_OFF;
    lamp.afterTimer = 0.0f;
    lamp.timer = kInfinite;
    lamp.intensity = 1.0f;
    lamp.frequency = 1.0f;
    lamp.feedbackMode = LAMP_FEEDBACK_NONE;
    lamp.feedbackTime = 0.0f;
  }
  m_effectType = 0;
  m_effectLoop = 0;
  m_groups->resetAll();
}

}  // namespace zqv

// The script's lamp table: 256 numbered lamps, each a small state machine
// with a count-down. The records and their reset are here; the per-frame
// step, the brightness, effects, snapshots and lamp groups come later.
#pragma once

#include <cstdint>
#include <vector>

namespace zqv {

class XMLEventBase;
class cMesh;

enum : int32_t {
  LAMPS_OFF = 0,
  LAMPS_ON = 1,
  LAMPS_FLASHING = 2,
  LAMPS_QUICK_FLASHING = 3,
};

struct sLampEntry {
  int32_t status = LAMPS_OFF;
  // Seconds. Above 0 counting down; at or below -5 infinite; else idle.
  float timer = 0.0f;
  float phase = 0.0f;  // radians, drives flashing
  std::vector<cMesh*> meshes;  // not owned
  int32_t afterStatus = LAMPS_OFF;
  float afterTimer = 0.0f;
  int32_t timerRunning = 0;
  int32_t lampTimerEnable = 1;
  float frequency = 1.0f;
  float intensity = 1.0f;
  int32_t feedbackMode = 0;
  float feedbackTime = 0.0f;
  float feedbackPhase = 0.0f;
};

class XMLEventLamps {
 public:
  static constexpr int32_t kCount = 256;
  static constexpr float kInfinite = -15.0f;  // the timer the table stores for "no time-out"

  explicit XMLEventLamps(XMLEventBase* script);

  // Null outside 0 to count - 1.
  sLampEntry* getLamp(int32_t index);
  int32_t getCount() const { return kCount; }

  void update(float dt);
  // A new game: every lamp off with an infinite timer and its factors reset.
  void reset();
  void enableTimers() { m_timersEnabled = 1; }
  void disableTimers() { m_timersEnabled = 0; }
  int32_t getTimersEnabled() const { return m_timersEnabled; }

 private:
  void resetLamp(sLampEntry& lamp);

  std::vector<sLampEntry> m_lamps;
  XMLEventBase* m_script;
  int32_t m_timersEnabled = 1;
};

}  // namespace zqv

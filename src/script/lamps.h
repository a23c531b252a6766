// The script's lamp table: 256 numbered lamps, each a small state machine
// (off, on, flashing, quick flashing) with a count-down, an after-action, a
// flash phase and a feedback pattern, and each tied to the meshes that show
// it. Once per frame the table advances the lamps and writes each lamp's
// brightness into the visible word and the opacity of its meshes. It also
// runs the table-wide effects (a sweeping band, a common pulse), keeps named
// snapshots for the script's save and load, and owns the 40 lamp groups.
//
// No lock of its own: the script lock guards the table (see the script's
// README). Only the meshes' words are written atomically.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zqv {

class XMLEventBase;
class XMLEventLampGroups;
class cMesh;

enum : int32_t {
  LAMPS_OFF = 0,
  LAMPS_ON = 1,
  LAMPS_FLASHING = 2,
  LAMPS_QUICK_FLASHING = 3,
};

// Feedback patterns laid over a lamp's own state for a while.
enum : int32_t {
  LAMP_FEEDBACK_NONE = 0,
  LAMP_FEEDBACK_QUICK_FLASH = 1,
  LAMP_FEEDBACK_MORSE_SOS = 2,
  LAMP_FEEDBACK_MORSE_A = 3,
  LAMP_FEEDBACK_MORSE_Z = 4,
};

struct sLampEntry {
  int32_t status = LAMPS_OFF;
  // Seconds. Above 0 counting down; at or below -5 infinite; else idle.
  float timer = 0.0f;
  float phase = 0.0f;               // radians in [0, 2 pi), drives flashing
  std::vector<cMesh*> meshes;       // not owned, in the order attached
  int32_t afterStatus = LAMPS_OFF;  // taken when the count-down ends
  float afterTimer = 0.0f;
  int32_t timerRunning = 0;     // 1 while the timer is active: how the end is noticed
  int32_t lampTimerEnable = 1;  // 0 holds this lamp's count-down
  float frequency = 1.0f;       // factor on a flashing lamp's phase
  float intensity = 1.0f;       // factor on the brightness
  int32_t feedbackMode = LAMP_FEEDBACK_NONE;
  float feedbackTime = 0.0f;   // seconds left of the pattern
  float feedbackPhase = 0.0f;  // radians, the angle the pattern's brightness uses
};

// Lamp records by snapshot name; each array holds one record per lamp.
using LampSnapshotMap = std::unordered_map<std::string, std::vector<sLampEntry>>;

class XMLEventLamps {
 public:
  static constexpr int32_t kCount = 256;
  static constexpr float kInfinite = -15.0f;    // the timer the table stores for "no time-out"
  static constexpr int32_t kEffectLamps = 200;  // lamps below this widen the effect rectangle
  static constexpr float kQuickFlashTime = 0.75f;
  static constexpr float kMorseStart = 100.0f;  // replaced by the pattern's length in the first update

  explicit XMLEventLamps(XMLEventBase* script);
  ~XMLEventLamps();
  XMLEventLamps(const XMLEventLamps&) = delete;
  XMLEventLamps& operator=(const XMLEventLamps&) = delete;

  // Every operation taking a lamp index does nothing outside 0 to count - 1
  // (null, 0 or -1 where it answers).
  sLampEntry* getLamp(int32_t index);
  int32_t getCount() const { return kCount; }
  XMLEventLampGroups* getGroups() const { return m_groups.get(); }
  XMLEventBase* getScript() const { return m_script; }

  int32_t getStatus(int32_t index);
  // A new status clears the after-action, the factors and the feedback; a
  // status other than the lamp's also makes the timer infinite. The
  // brightness follows at once. Null out of range.
  sLampEntry* setStatus(int32_t index, int32_t status);
  float getTimer(int32_t index);
  // The phase restarts at the global phase.
  void setTimer(int32_t index, float seconds);
  void setAfterStatus(int32_t index, int32_t status);
  void setAfterTimer(int32_t index, float seconds);
  float getFrequency(int32_t index);
  void setFrequency(int32_t index, float value);
  float getIntensity(int32_t index);
  void setIntensity(int32_t index, float value);
  void setLampTimerEnable(int32_t index, int32_t enable);
  void setFeedback(int32_t index, int32_t mode, float seconds);
  // Appends the mesh (null: nothing); lamps below 200 widen the effect
  // rectangle by its centre. Null out of range.
  sLampEntry* addMesh(int32_t index, cMesh* mesh);

  void enableTimers() { m_timersEnabled = 1; }
  void disableTimers() { m_timersEnabled = 0; }
  int32_t getTimersEnabled() const { return m_timersEnabled; }
  float getPhase() const { return m_phase; }
  void setPhase(float phase) { m_phase = phase; }
  void setFlickerChance(int32_t perMille);
  int32_t getFlickerChance() const { return m_flickerChance; }
  // Set: lamp meshes (shape code 19) stay visible while their lamp is dark.
  void setPrismLamps(bool prism) { m_prism = prism; }
  bool getPrismLamps() const { return m_prism; }

  // Type 1 and 2 sweep along z, 3 and 4 along x, 5 pulses every lamp, 0
  // stops; while a looping effect runs only 0 is heard.
  void startEffect(int32_t type, float duration, int32_t loop);
  int32_t getEffectType() const { return m_effectType; }
  int32_t getEffectLoop() const { return m_effectLoop; }
  // The rectangle the lamps below 200 span (minX, minZ, maxX, maxZ).
  void getEffectRect(float out[4]) const;
  // The effect's start, end and current point (x, z).
  void getEffectPath(float start[2], float end[2], float current[2]) const;

  // A name already saved keeps its first snapshot.
  void saveSnapshot(const std::string& name);
  // Restores every lamp whose flag is 0 (entries past the vector count as 0)
  // and drops the snapshot. No flags or no snapshot: nothing.
  void loadSnapshot(const std::string& name, const std::vector<int32_t>* flags);
  void eraseSnapshot(const std::string& name);
  void clearSnapshots() { m_snapshots.clear(); }
  bool hasSnapshot(const std::string& name) const { return m_snapshots.count(name) != 0; }
  void copySnapshotsTo(LampSnapshotMap& other) const;
  void copySnapshotsFrom(const LampSnapshotMap& other);

  // The frame step: groups, global phase, feedback and timers of every lamp
  // (expiry events fire here), the effect, then the brightness.
  void update(float dt);
  // Writes the lamp's brightness into its meshes; a lamp without meshes
  // draws no random numbers.
  void updateIntensity(int32_t index);
  void updateIntensities();
  // A new game: snapshots dropped, every lamp off with an infinite timer,
  // factors and feedback cleared, meshes dark, effect stopped, groups reset.
  // Meshes, the effect rectangle, flicker chance and prism flag stay.
  void reset();

 private:
  void stepFeedback(sLampEntry& lamp, float dt);
  void stepTimer(int32_t index, float dt);
  void stepEffect(float dt);
  // Advances angle toward the global phase as t, the time left, nears 0.
  void stepPhase(float t, float& angle, float dt) const;
  float effectBrightness(const sLampEntry& lamp, cMesh* first) const;

  std::vector<sLampEntry> m_lamps;
  LampSnapshotMap m_snapshots;
  XMLEventBase* m_script;  // not owned; expiry events fire on it
  std::unique_ptr<XMLEventLampGroups> m_groups;
  int32_t m_effectType = 0;
  int32_t m_effectLoop = 0;
  float m_effectElapsed = 0.0f;
  float m_effectDuration = 0.0f;
  // Empty until lamps are attached: min above max.
  float m_minX = 1000.0f;
  float m_minZ = 1000.0f;
  float m_maxX = -1000.0f;
  float m_maxZ = -1000.0f;
  float m_startX = 0.0f;
  float m_startZ = 0.0f;
  float m_endX = 0.0f;
  float m_endZ = 0.0f;
  float m_currentX = 0.0f;
  float m_currentZ = 0.0f;
  int32_t m_timersEnabled = 1;
  float m_phase = 0.0f;          // the global phase, radians
  int32_t m_flickerChance = 50;  // per mille
  bool m_prism = false;
};

}  // namespace zqv

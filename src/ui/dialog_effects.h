// The one manager of the running control effects: fades, paths, scales,
// pulses, frame animations and rotations. Each control has at most one
// effect of each type; the dialog update advances them once per frame, ends
// those that reach their goal and then runs the scripts named as their
// callbacks. Main thread only; the manager takes no lock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

// What every effect record starts with.
struct sDialogEffect {
  float speed = 1.0f;    // multiplies the frame time
  int32_t count = -1;    // repetitions left; -1 runs until removed
  bool lock = false;     // holds the control's effectLock while it runs
  std::string callback;  // dialog script run when the effect ends
};

struct sScaleEffect : sDialogEffect {
  float target = 1.0f;
};

struct sFadeEffect : sDialogEffect {
  float target = 0.0f;      // alpha 0..255
  float finalAlpha = 0.0f;  // the alpha set when the fade ends
};

struct sPathEffect : sDialogEffect {
  std::vector<sDialogPoint> points;
  int32_t index = 0;
};

struct sAnimationEffect : sDialogEffect {
  float first = 0.0f;
  float last = 0.0f;
  float current = 0.0f;
};

struct sPulseEffect : sDialogEffect {
  float low = 1.0f;
  float high = 1.0f;
  float phase = 0.0f;  // radians
  float base = 1.0f;   // the scale eased back to when the pulse ends
};

struct sRotateEffect : sDialogEffect {
  std::vector<float> angles;
  int32_t index = 0;
};

class cDialogEffects {
 public:
  // Every Add creates the control's record of its type or starts the
  // running one anew (defaults again, lock from the argument) and returns it.

  // Fades in or out; null when the control already shows the asked state
  // and no fade runs.
  sFadeEffect* AddVisible(cDialogBase* control, bool visible, bool lock);
  // Fades towards an alpha clamped to 0..255, which it keeps at the end.
  sFadeEffect* AddAlpha(cDialogBase* control, float alpha, bool lock);
  sScaleEffect* AddScale(cDialogBase* control, float target, bool lock);
  // Swings the scale between low and high; the base scale is the running
  // pulse's, else the control's current scale.
  sPulseEffect* AddPulse(cDialogBase* control, float low, float high, bool lock);
  sPathEffect* AddDimension(cDialogBase* control, float x, float y, bool lock);
  sPathEffect* AddDimensionPath(cDialogBase* control, const std::vector<sDialogPoint>& points, bool lock);
  // Steps an image's or button's numbered texture from first to last.
  sAnimationEffect* AddAnimation(cDialogBase* control, float first, float last, bool lock);
  // Turns an image through the angles in order.
  sRotateEffect* AddRotate(cDialogBase* control, const std::vector<float>& angles, bool lock);

  // Takes the effect of the type ("dimension", "visible", "scale", "pulse",
  // "animation", "rotate", or "all") out without its callback; the control
  // keeps its current state, except that a pulse eases back to its base
  // scale through a scale effect (not with "all", which leaves nothing).
  void Remove(cDialogBase* control, const std::string& type);
  // "all": whether any effect runs; unknown types: false.
  bool Has(cDialogBase* control, const std::string& type) const;
  // The running record of the type; null for "all" and unknown types.
  sDialogEffect* Get(cDialogBase* control, const std::string& type);

  // Fades, paths, scales, pulses, frame animations, rotations, then the
  // callbacks of the effects that ended, in the order they ended.
  void Update(float frameTime);
  // Runs the dialog script of that name ("control::event" or a global
  // name); an empty or unknown name does nothing.
  void RunCallbacks(const std::string& scriptName);

  // Running effects of every type together (for tests and the overlay).
  size_t GetEffectCount() const;

 private:
  // The common start of every Add: the record, new or reset, with the lock
  // count kept equal to the number of locked records.
  template <class Record>
  Record& Start(std::map<cDialogBase*, Record>& table, cDialogBase* control, bool lock);
  template <class Record>
  bool Erase(std::map<cDialogBase*, Record>& table, cDialogBase* control);
  // Records the base scale below the control when no scale effect runs in
  // its chain, then counts one more scale or pulse record.
  void BeginScaling(cDialogBase* control);
  void EndScaling(cDialogBase* control);
  void End(cDialogBase* control, const sDialogEffect& record);

  void UpdateFades(float dt);
  void UpdatePaths(float dt);
  void UpdateScales(float dt);
  void UpdatePulses(float dt);
  void UpdateAnimations(float dt);
  void UpdateRotations(float dt);

  std::map<cDialogBase*, sScaleEffect> m_scales;
  std::map<cDialogBase*, sFadeEffect> m_fades;
  std::map<cDialogBase*, sPathEffect> m_paths;
  std::map<cDialogBase*, sAnimationEffect> m_animations;
  std::map<cDialogBase*, sPulseEffect> m_pulses;
  std::map<cDialogBase*, sRotateEffect> m_rotations;
  std::vector<std::string> m_pendingCallbacks;
};

// The process-wide instance; never destroyed, so controls deleted late still
// reach it.
cDialogEffects& DialogEffects();

}  // namespace zqv

// The play screen's analog nudge: a tracker for each store controller, and
// the rule that the stick must come to rest further out than its last rest
// point to push the table once.
#pragma once

#include <array>
#include <cstdint>

#include "math/vector.h"

namespace zqv {

class c_pinballtable;

// One controller's stick: seconds at rest, the last rest point, last frame's
// input.
struct sAnalogNudgeTracker {
  float time = 0.0f;
  VECTOR3 reference{0.0f, 0.0f, 0.0f};
  VECTOR3 last{0.0f, 0.0f, 0.0f};
};

class cAnalogNudge {
 public:
  static constexpr int32_t kTrackers = 16;

  // Clamps the input in place; the force when this frame nudges.
  static bool Step(sAnalogNudgeTracker& tracker, VECTOR3& input, float elapsed, VECTOR3* force);
  // The frame's step with the clock's time; in a campaign game the force is
  // weighted by "tuning7value" (level 0: no nudge).
  static void Apply(c_pinballtable& screen, sAnalogNudgeTracker& tracker, VECTOR3& input);
  // The in-game controller step's entry: the tracker of the store
  // controller (0..15; others are ignored).
  void ApplyController(c_pinballtable& screen, int32_t controller, VECTOR3& input);
  // UI code 17: every store controller's "ingame_nudge" stick of the
  // "InGameControls" set through its tracker; the stick's x is the table's
  // x, pushing it up (the stored y is down-positive) the table's z.
  void ApplyAll(c_pinballtable& screen);

 private:
  std::array<sAnalogNudgeTracker, kTrackers> trackers{};
};

}  // namespace zqv

// The play screen's analog nudge (internal/analog_nudge.h).
#include "play/internal/analog_nudge.h"

#include <algorithm>

#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "play/internal/game_modes.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"

namespace zqv {

static_assert(kStoreControllers == cAnalogNudge::kTrackers, "one analog nudge tracker per store controller");

void c_pinballtable::ApplyAnalogNudge(sAnalogNudgeTracker& tracker, VECTOR3& input) {
  cAnalogNudge::Apply(*this, tracker, input);
}

bool cAnalogNudge::Step(sAnalogNudgeTracker& tracker, VECTOR3& input, float elapsed, VECTOR3* force) {
  input.x = std::clamp(input.x, -1.0f, 1.0f);
  input.y = std::clamp(input.y, -1.0f, 1.0f);
  input.z = std::clamp(input.z, -1.0f, 1.0f);
  bool fired = false;
  if (tracker.last.Sub(input).Length() >= 0.05f) {
    tracker.time = 0.0f;  // still moving
  } else {
    tracker.time += elapsed;
    if (tracker.time > 1.0f / 60.0f && tracker.reference.Sub(input).Length() > 0.01f) {
      // Come to rest further out than the last rest point: one push.
      const float length = input.Length();
      if (length > 0.01f && length >= tracker.reference.Length()) {
        const VECTOR3 delta = input.Sub(tracker.reference);
        const float strength = std::clamp(delta.Length(), 0.0f, 1.0f);
        if (strength > 0.05f) {
          *force = delta.Normalized().Scale(strength);
          fired = true;
        }
      }
      tracker.reference = input;
      tracker.time = 0.0f;
    }
  }
  tracker.last = input;
  return fired;
}

void cAnalogNudge::Apply(c_pinballtable& s, sAnalogNudgeTracker& tracker, VECTOR3& input) {
  VECTOR3 force{0.0f, 0.0f, 0.0f};
  const float elapsed = s.clock != nullptr ? s.clock->GetElapsedTime() : 0.0f;
  if (!Step(tracker, input, elapsed, &force)) return;
  if (s.GetModes().campaignMode == 1) {
    const double weight = (s.variables != nullptr ? s.variables->Get("tuning7value")->GetInt() : 0) * 0.167;
    force = VECTOR3{static_cast<float>(force.x * weight), static_cast<float>(force.y * weight),
                    static_cast<float>(force.z * weight)};
    if (weight == 0.0) return;  // tuning 7 not bought: no analog nudge in the campaign
  }
  s.NudgeTable(force);
}

void cAnalogNudge::ApplyController(c_pinballtable& s, int32_t controller, VECTOR3& input) {
  if (controller < 0 || controller >= kTrackers) return;
  Apply(s, trackers[static_cast<size_t>(controller)], input);
}

void cAnalogNudge::ApplyAll(c_pinballtable& s) {
  cXControll* input = s.input;
  if (input == nullptr) return;
  for (int32_t controller : input->GetControllerIndices()) {
    if (controller < 0 || controller >= kStoreControllers) continue;
    sInputPair stick;
    {
      const cStoreActionSetAccess actions = input->GetActionSet("InGameControls");
      auto found = actions->analog.find("ingame_nudge");
      if (found == actions->analog.end()) continue;
      stick = found->second.values[controller];
    }
    VECTOR3 push{stick.x, 0.0f, -stick.y};
    ApplyController(s, controller, push);
  }
}

}  // namespace zqv

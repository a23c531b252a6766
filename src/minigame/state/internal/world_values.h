// What the world renderer and the track segments read and write of the
// front end: lives, the bonus counter, the effect and wreck timers, the tank
// damage and the segment values.
#pragma once

#include <cstdint>

namespace zqv {

class cMenuWorldValues {
 public:
  int32_t lives = 0;
  int32_t bonusCounter = 0;
  float effectTimers[3] = {};  // A, B, C: running while above 0
  float wreckTimer = 0;        // the run-end step's 20 s after a run has ended
  float tankDamage = 0;        // above 0: the tank blinks and shows its damage
  // What the track segments write and read.
  int32_t segmentNumber = 0;
  int32_t trackValue = 0;  // the second track value of a segment being made
  int32_t shownLevelNumber = 0;
  // The race clock restarts in each segment: the time value a segment's
  // entry renews counts from there (a run-long clock would lose time at
  // every entry).
  int32_t perSegmentClock = 1;
  int32_t populatePowerups = 1;
  int32_t populateStars = 1;
  // Handed to the world renderer by the run reset.
  int32_t renderResetPending = 0;

  // Returns renderResetPending and clears it.
  int32_t takeRenderResetPending() {
    const int32_t pending = renderResetPending;
    renderResetPending = 0;
    return pending;
  }
};

}  // namespace zqv

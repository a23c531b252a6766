// The table's action slots and flipper keys: one slot per action code
// (0 released, 2 pressed, 1 held), each beside its own lock, the two flipper
// keys' down state and the latch of both flippers held together. The
// actions mark the slots on the main thread; the frame counts them down.
#pragma once

#include <array>
#include <cstdint>

#include "table/locked_value.h"
#include "table/table_codes.h"

namespace zqv {

class cTableActionSlots {
 public:
  cTableActionSlots();

  // The slot's state, read under its lock.
  int32_t slotState(int32_t code) const { return actionSlots[code].get(); }
  // Held keys (plunger and flippers) let go, then fresh presses become held.
  void releaseKeys();
  // Every slot past the flippers' counts down by one toward 0.
  void countDownActionSlots();
  // Both flippers held: true only on the pass that latches them together;
  // a pass without both held frees the latch.
  bool latchDoubleFlipper(bool both);

  std::array<cLockedValue<int32_t>, TABLE_ACTION_COUNT> actionSlots;  // 0 released, 2 pressed, 1 held
  int32_t leftFlipperDown = 0;
  int32_t rightFlipperDown = 0;

 private:
  uint8_t doubleFlipperLatch = 0;  // both keys down: "common_double_flipper" once
};

}  // namespace zqv

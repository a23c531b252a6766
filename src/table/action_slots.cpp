// The action slots' count-down and the flipper keys' passes.
#include "table/internal/action_slots.h"

#include "kernel/locks.h"

namespace zqv {

cTableActionSlots::cTableActionSlots() {
  for (cLockedValue<int32_t>& slot : actionSlots) slot.set(0);
}

void cTableActionSlots::releaseKeys() {
  for (int32_t pass = 0; pass < 2; ++pass) {
    const int32_t from = pass == 0 ? 1 : 2;
    for (int32_t code = TABLE_ACTION_PLUNGER; code <= TABLE_ACTION_RIGHT_FLIPPER; ++code) {
      cXScopedLock lock(actionSlots[code].getLock());
      if (actionSlots[code].value() == from) actionSlots[code].value() = from - 1;
    }
  }
}

// Slots 0 to 2 (plunger and flippers) belong to the flipper-key pass.
void cTableActionSlots::countDownActionSlots() {
  for (int32_t code = TABLE_ACTION_RIGHT_FLIPPER + 1; code < TABLE_ACTION_COUNT; ++code) {
    if (actionSlots[code].get() <= 0) continue;
    cXScopedLock lock(actionSlots[code].getLock());
    if (actionSlots[code].value() > 0) --actionSlots[code].value();
  }
}

bool cTableActionSlots::latchDoubleFlipper(bool both) {
  if (!both) {
    doubleFlipperLatch = 0;
    return false;
  }
  const bool fresh = doubleFlipperLatch == 0;
  doubleFlipperLatch = 1;
  return fresh;
}

}  // namespace zqv

#include "minigame/state/delayed_calls.h"

#include <utility>

namespace zqv {

void DelayedCallTable::arm(int32_t slot, float delay, std::function<void()> call) {
  if (slot < 0 || slot >= kSlots) return;
  DelayedCall& entry = records[static_cast<size_t>(slot)];
  entry.countdown = delay;
  entry.call = std::move(call);
}

void DelayedCallTable::clear(int32_t slot) {
  if (slot < 0 || slot >= kSlots) return;
  records[static_cast<size_t>(slot)].countdown = 0;
}

void DelayedCallTable::clearAll() {
  for (DelayedCall& entry : records) entry.countdown = 0;
}

void DelayedCallTable::tick(float dt) {
  for (DelayedCall& entry : records) {
    if (!(entry.countdown > 0)) continue;
    entry.countdown -= dt;
    // Landing exactly on 0 counts as run out: 0 is idle, so the call would
    // otherwise never come.
    if (entry.countdown > 0) continue;
    entry.countdown = 0;
    // A copy: the callable may re-arm its own record.
    std::function<void()> call = entry.call;
    if (call) call();
  }
}

}  // namespace zqv

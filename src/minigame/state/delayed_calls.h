// The front end's delayed calls: six records of a countdown in seconds and a
// callable. The world renderer's frame ticks them; notices hide themselves
// through them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace zqv {

struct DelayedCall {
  float countdown = 0;  // seconds; 0 idle
  std::function<void()> call;
};

class DelayedCallTable {
 public:
  static constexpr int32_t kSlots = 6;

  // Stores delay and callable, replacing a record still counting. A slot
  // outside 0..5 is ignored.
  void arm(int32_t slot, float delay, std::function<void()> call);
  // The record's countdown back to 0; its callable will not run.
  void clear(int32_t slot);
  void clearAll();
  // Lowers every positive countdown by dt; a countdown that drops to 0 or
  // below goes to 0 and its callable runs once.
  void tick(float dt);
  const DelayedCall& record(int32_t slot) const { return records[static_cast<size_t>(slot)]; }

  std::array<DelayedCall, kSlots> records;
};

}  // namespace zqv

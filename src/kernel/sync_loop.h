// A fixed-rate loop driven by frame time: the owner adds time to the
// accumulator and runs the tick function once for every whole tick length
// it holds, counting the ticks modulo the ticks per second.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace zqv {

struct cSyncLoop {
  using TickFunction = std::function<void(cSyncLoop&)>;

  cSyncLoop(int32_t ticks, float length, TickFunction function)
      : ticksPerSecond(ticks), tickLength(length), tick(std::move(function)) {}

  int32_t ticksPerSecond;
  float tickLength;         // seconds
  float accumulator = 0;    // seconds not yet ticked
  TickFunction tick;        // receives this record
  int32_t tickCounter = 0;  // 0 to ticksPerSecond - 1
};

}  // namespace zqv

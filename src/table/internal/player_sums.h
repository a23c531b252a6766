// The players' sums the rules keep during a game: each player's ball
// distance and play time, each beside its own lock (the stepping thread
// adds to them while the main thread reads them).
#pragma once

#include <array>
#include <cstdint>

#include "table/locked_value.h"

namespace zqv {

class cTablePlayerSums {
 public:
  static constexpr int32_t kPlayers = 4;

  // Every player's sums back to 0.
  void Reset();
  // Add to the player's sums under their locks; players out of range
  // change none.
  void AddBallDistance(int32_t player, float distance);
  void AddPlayTime(int32_t player, float dt);
  // The player's sums, each read under its lock; 0 for players out of range.
  float BallDistance(int32_t player) const;
  float PlayTime(int32_t player) const;
  // Set a sum outright (a test's or a restored game's state).
  void SetBallDistance(int32_t player, float distance);
  void SetPlayTime(int32_t player, float time);

 private:
  std::array<cLockedValue<float>, kPlayers> ballDistance;
  std::array<cLockedValue<float>, kPlayers> playTime;
};

}  // namespace zqv

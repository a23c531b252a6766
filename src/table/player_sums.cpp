// The players' ball distances and play times, each under its own lock.
#include "table/internal/player_sums.h"

#include <cstddef>

namespace zqv {

namespace {

bool SumsPlayerInRange(int32_t player) { return player >= 0 && player < cTablePlayerSums::kPlayers; }

}  // namespace

void cTablePlayerSums::Reset() {
  for (int32_t player = 0; player < kPlayers; ++player) {
    ballDistance[static_cast<size_t>(player)].set(0.0f);
    playTime[static_cast<size_t>(player)].set(0.0f);
  }
}

void cTablePlayerSums::AddBallDistance(int32_t player, float distance) {
  if (!SumsPlayerInRange(player)) return;
  cLockedValue<float>& sum = ballDistance[static_cast<size_t>(player)];
  cXScopedLock lock(sum.getLock());
  sum.value() += distance;
}

void cTablePlayerSums::AddPlayTime(int32_t player, float dt) {
  if (!SumsPlayerInRange(player)) return;
  cLockedValue<float>& sum = playTime[static_cast<size_t>(player)];
  cXScopedLock lock(sum.getLock());
  sum.value() += dt;
}

float cTablePlayerSums::BallDistance(int32_t player) const {
  return SumsPlayerInRange(player) ? ballDistance[static_cast<size_t>(player)].get() : 0.0f;
}

float cTablePlayerSums::PlayTime(int32_t player) const {
  return SumsPlayerInRange(player) ? playTime[static_cast<size_t>(player)].get() : 0.0f;
}

void cTablePlayerSums::SetBallDistance(int32_t player, float distance) {
  if (SumsPlayerInRange(player)) ballDistance[static_cast<size_t>(player)].set(distance);
}

void cTablePlayerSums::SetPlayTime(int32_t player, float time) {
  if (SumsPlayerInRange(player)) playTime[static_cast<size_t>(player)].set(time);
}

}  // namespace zqv

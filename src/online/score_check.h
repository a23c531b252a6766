// The check value uploaded as detail word 1 of every leaderboard score and
// compared by the leaderboard pages: a fixed 32-bit mix of the score.
#pragma once

#include <cstdint>

namespace zqv {

int32_t ScoreCheckValue(int32_t score);

}  // namespace zqv

// The end of a run (frontend/results.cpp): the game-over text, the score to
// the table screen, the level-completed panel, the status and the save, the
// video reward, with the run values a game over clears.
#pragma once

#include <cstdint>

namespace zqv {

class antMenu;

class cMenuResults {
 public:
  explicit cMenuResults(antMenu& menu) : menu_(menu) {}
  cMenuResults(const cMenuResults&) = delete;
  cMenuResults& operator=(const cMenuResults&) = delete;

  // The game-over text, the score to the table screen, the level-completed
  // panel, then status and save.
  void gameOver(int32_t result, int32_t reason);
  // "VIDEO REWARD" only: the level's reward paid twice and tripled.
  void onVideoReward(const char* text);

  int32_t giftBoxRunValues[2] = {0, 0};  // the run's two gift-box values; a game over clears them
  int32_t gameOverRunValue = 0;          // a run value the game over clears

 private:
  antMenu& menu_;
};

}  // namespace zqv

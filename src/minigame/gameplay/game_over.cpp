// The end of a run: the countdown, the game-over window, the sounds stopped,
// the swallow a restart arms, then the result's sound and its report
// through the game object's reportGameOver.
#include <cstdio>

#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"

namespace zqv {

void Kocsi3D::gameOver(int32_t type) {
  frontEnd->restartDelay = modeSettings().mode == 4 ? 9.0f : 5.0f;
  showDialog("gameover_window", true);
  updateEnergyBars();
  stopAllSounds();
  if (type == -1) {
    state.swallowGameOver = true;
    return;
  }
  if (state.swallowGameOver) {
    state.swallowGameOver = false;
    return;
  }
  Scene* scene = state.scene;
  if (scene != nullptr && scene->isPaused()) return;
  std::printf("gameover type: %d\n", type);
  if (type == 3) {
    playSound("won", -1, 0, 0, 1.0f);
    if (reportGameOver) reportGameOver(1, 3);
  } else {
    if (reportGameOver) reportGameOver(0, type);
    playSound("lost", -1, 0, 0, 1.0f);
  }
}

}  // namespace zqv

// The front end's levels that read only the mode and the front end: the
// environment of a level.
#include "minigame/state/ant_menu.h"

namespace zqv {

int32_t cMenuLevels::environmentForLevel(int32_t level) {
  static constexpr int32_t kByMode[7] = {0, 1, 0, 5, 4, 2, 3};
  const int32_t mode = modeSettings().mode;
  if (mode >= 1 && mode <= 7) return kByMode[mode - 1];
  if (level == -1) level = menu_.sellevel2;
  int32_t environment = ((level - 1) / 9) % 6;
  if (environment == 2) return 3;
  if (environment == 3) return 2;
  return environment;
}

}  // namespace zqv

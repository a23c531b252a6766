// The front end's levels that read only the mode and the front end: the
// level seed, the segment level, the environment of a level and mode 3's
// tier stretch.
#include <algorithm>
#include <cstdio>

#include "minigame/state/ant_menu.h"

namespace zqv {

namespace {

int32_t clampTrackLength(int32_t length) { return std::clamp(length, 100, 10000); }

}  // namespace

void cMenuLevels::updateLevelSeed() {
  menu_.levelSeed = static_cast<int32_t>(2345u * static_cast<uint32_t>(menu_.selectedCar) +
                                         823u * static_cast<uint32_t>(menu_.sellevel2));
}

void cMenuLevels::advanceSegmentLevel() {
  menu_.segmentLevel += 9;
  hudSegmentCounter = 0;
}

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

int32_t cMenuLevels::tierLength(int32_t tier) {
  if (modeSettings().mode != 3) return menu_.trackLength;
  if (tierStarts.empty() || tierEnds.size() < tierStarts.size()) return menu_.trackLength;
  const size_t t = static_cast<size_t>(std::clamp(tier, 0, static_cast<int32_t>(tierStarts.size()) - 1));
  const int32_t diff = static_cast<int32_t>(tierEnds[t] - tierStarts[t]);
  std::printf("**********************************************  %d %e %e \n", diff, static_cast<double>(tierEnds[t]),
              static_cast<double>(tierStarts[t]));
  return clampTrackLength(diff);
}

void cMenuLevels::mode3TrackLength() {
  // Without a tier start (the extension never read) the track stays.
  if (tierStarts.empty() || tierEnds.size() < tierStarts.size()) return;
  const int32_t tier = std::clamp(menu_.currentTier(), 0, static_cast<int32_t>(tierStarts.size()) - 1);
  menu_.trackStart = static_cast<int32_t>(tierStarts[static_cast<size_t>(tier)] - 20 + 5);
  menu_.trackLength = tierLength(tier);
}

}  // namespace zqv

// The ghost samples of the game object's track table, freed.
#include <vector>

#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/progress_tables.h"

namespace zqv {

void freeGhostSamples() {
  if (currentGame() == nullptr) return;
  for (auto& entry : currentGame()->trackTable) {
    for (TrackRecord& record : entry.second) std::vector<GhostSample>().swap(record.ghostSamples);
  }
}

}  // namespace zqv

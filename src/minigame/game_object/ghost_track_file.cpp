// The ghost track file read through the file layer, apart from the reader so
// the reader's fuzz target needs nothing of the game.
#include "minigame/files/level_files.h"
#include "minigame/game_object/ghost_track.h"

namespace zqv {

int32_t loadGhostTrackFile(const std::string& stageDir, int32_t trackIndex, std::vector<GhostSample>& samples) {
  samples.clear();
  std::string text;
  // readPlainFile takes the name as given: the name already starts with "@".
  readPlainFile(ghostTrackFileName(stageDir, trackIndex), text);
  if (text.empty()) return 0;
  readGhostSamples(text, samples);
  return 1;
}

}  // namespace zqv

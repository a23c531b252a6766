// The kind of game the play screen runs: one flag a kind (1 while it runs;
// the minigame's flag also 2 before its table has loaded), the minigame's
// id and whether it plays. A screen leaving its game clears the flags.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cGameModes {
 public:
  // Every kind's flag to 0; the minigame's id and play stay.
  void ClearModeFlags();

  int32_t campaignMode = 0;
  int32_t storyMode = 0;
  int32_t replayMode = 0;
  int32_t networkMode = 0;
  int32_t tournamentMode = 0;
  int32_t zombieMode = 0;
  int32_t minigameMode = 0;
  int32_t minigameActive = 0;
  std::string minigameId;
};

}  // namespace zqv

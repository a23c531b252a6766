// The kind of game the play screen runs.
#include "play/internal/game_modes.h"

namespace zqv {

void cGameModes::ClearModeFlags() {
  campaignMode = storyMode = replayMode = networkMode = tournamentMode = zombieMode = minigameMode = 0;
}

}  // namespace zqv

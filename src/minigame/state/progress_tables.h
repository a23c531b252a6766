// The game object's progress tables (each stage's last play; per stage its
// tracks' statistics and ghosts) and the three calls that keep them in the
// progress file and read a track's ghost.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/state/level_groups.h"

namespace zqv {

struct StageRecord {
  int32_t lastPlay = -1;  // -1: never played
};

struct TrackRecord {
  float valueA = 0;
  float valueB = 0;
  uint8_t flagA = 0;
  uint8_t flagB = 0;
  int32_t carIndex = 0;  // the car of the track's ghost
  std::vector<GhostSample> ghostSamples;
  int32_t parent = 0;
  std::vector<int32_t> children;
};

// "savegamenew.dat" from the game object's tables and the scene's car,
// stage folder and counters; 1. Nothing is written without a game object
// and a scene.
int32_t SaveMinigameProgress(bool flag);
// Reads the file into the tables and the scene; 1 when a document was read,
// else 0 with nothing changed.
int32_t LoadMinigameProgress(bool flag);
// Frees every ghost, then reads the ghost of the scene's current track; 1
// when its file had content.
int32_t LoadGhostTrack();
// Frees the ghost samples of every track.
void freeGhostSamples();

}  // namespace zqv

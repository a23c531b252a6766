// The minigame progress file's text: the selected car, each stage's last
// play and, per track, its statistics and the car of its ghost. The game's
// stage and track tables hand their values over in a MinigameProgress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zqv {

struct TrackProgress {
  float valueA = 0.0f;
  float valueB = 0.0f;
  uint8_t flagA = 0;
  uint8_t flagB = 0;
  int32_t carIndex = 0;  // the car of the track's ghost
};

struct MinigameProgress {
  int32_t carIndex = 0;
  size_t carCount = 0;  // the car list's size, which bounds every car index
  std::string stageDir;
  std::map<std::string, int32_t> lastPlay;                   // per stage key, -1 never played
  std::map<std::string, std::vector<TrackProgress>> tracks;  // per stage key
  int32_t coins = 0;
  int32_t stars = 0;
};

// The declaration line, then the indented element tree. "coins" and "stars"
// are written empty: the front end's save keeps the counters, and the load
// adds what is here, so writing them would add them again at every start.
std::string writeProgressText(const MinigameProgress& progress);

// Reads a progress text into the known stages and tracks: 1 when a document
// was read; 0 for an empty or malformed text, which changes nothing.
int32_t readProgressText(const std::string& text, MinigameProgress& progress);

// "savegamenew.dat" in the save folder, through the save container (written
// to a temporary file and renamed). Returns 1.
int32_t saveProgressFile(const MinigameProgress& progress);

// Reads the progress file; an older plain "@savegame.dat" is taken over
// first: saved into the container and deleted once the container holds it.
// 1 when a document was read, else 0 with nothing changed.
int32_t loadProgressFile(MinigameProgress& progress);

}  // namespace zqv

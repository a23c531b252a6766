// Tiers and levels (frontend/front_end_levels.cpp; the seed, segment level,
// environment and tier stretch in levels.cpp, the track length and time
// limit in world/track_segments.cpp): track length, seed, time limit,
// difficulty and environment of a level, the mode-3 terrain extension with
// its tier stretches, and the level start.
#pragma once

#include <cstdint>
#include <vector>

namespace zqv {

class antMenu;

class cMenuLevels {
 public:
  explicit cMenuLevels(antMenu& menu) : menu_(menu) {}
  cMenuLevels(const cMenuLevels&) = delete;
  cMenuLevels& operator=(const cMenuLevels&) = delete;

  // 2345 x car + 823 x level.
  void updateLevelSeed();
  // Mode 3: the tier's stretch of the fixed terrain; otherwise 100 per
  // tier step plus the renderer's lead-in.
  void computeTrackLength();
  void advanceSegmentLevel();
  // extratime, in mode 5 plus a tenth of the current segment; also the
  // scene's time limit.
  float levelTimeLimit(int32_t, int32_t);
  // The track factor: the slope the level buttons and the track's growth
  // hand to the terrain generator; in mode 7 also the scene's mode7Factor.
  float difficultyFactor();
  // By mode; outside 1..7 by the tier (-1: the current level).
  int32_t environmentForLevel(int32_t level);
  // Mode 3: trackStart and trackLength of the current tier; nothing while
  // no tier start was read.
  void mode3TrackLength();
  // The mode-3 terrain extension: tier starts and ends and the fuel zones;
  // a missing file leaves them as they were.
  void loadTerrainExt();
  // The level start; acts only on "startgamenew".
  void startNewGame(int32_t, const char* text, int32_t);

  std::vector<float> tierStarts;
  std::vector<float> tierEnds;
  int32_t loaded_terrain = 0;  // which terrain extension file is read (saved)
  int32_t loadedTerrainShown = -1;
  int32_t stepRunValue = 0;

 private:
  int32_t tierLength(int32_t tier);

  antMenu& menu_;
  int32_t levelStartState = 0;  // 3 after a level start
  int32_t hudSegmentCounter = 0;
};

}  // namespace zqv

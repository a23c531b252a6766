// What the table's frame before drawing and its fixed-step rules share
// across the process: the tilt timers of the previous frame, the rolling
// directions of the balls, the two table ids the catalogue names, and the
// rolling sound's two tasks for the sound step.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "math/vector.h"

namespace zqv {

class cXKernel;
class cObjectEntry;
class cRivovidTable;
class XPhysis_Ball;

// The rolling sound plays on this effect source.
inline constexpr int32_t kRollingSoundSource = 3;
// Ball slots the rolling sound keeps a direction for; later slots are left out.
inline constexpr int32_t kRollingBallSlots = 10;
// The clock's countdown slot of the lost-ball window (opened by action 21).
inline constexpr int32_t kLostBallCountdown = 15;

// Tilt timer values of the last frame; the first frame of a new table
// compares against the previous table's.
struct sTiltMemory {
  float level = 0.0f;
  float warning = 0.0f;
};
sTiltMemory& GetTiltMemory();

// Each ball slot's horizontal velocity at the last rule step; never reset.
std::array<VECTOR3, kRollingBallSlots>& GetLastRollDirections();

// Table ids of the catalogue: the table that answers "f1_button", a table
// whose main object carries another table's name, and the table whose top
// view is shifted sideways. Empty until the catalogue fills them.
struct sTableCatalogueIds {
  std::string f1ButtonTable;
  std::string borrowedMainTable;
  std::string borrowedMainObject;
  std::string topViewShiftedTable;  // the top view looks at x 1 on it
  // Table families: an id containing the marker has the family's variant
  // word (checked after "retro", before the other words).
  std::vector<std::pair<std::string, std::string>> familyVariants;  // (marker, word)
};
sTableCatalogueIds& GetTableCatalogueIds();
// The table's object of that name (its own list, so nothing is logged).
cObjectEntry* FindTableObject(const cRivovidTable& table, const std::string& name);
// The name of the table's main object (the plunger's rod lives in it).
std::string MainObjectName(const std::string& tableId);

// Ball slot `slot` holds a ball whose "ball_usage" is 0.
bool BallInPlay(cXKernel* kernel, const std::vector<XPhysis_Ball*>& balls, int32_t slot);

// An integer script variable read with peek under its own lock; 0 without
// a variable table.
int32_t PeekIntVariable(cXKernel* kernel, const std::string& name);

// A rolling ball's loudness for this step: (speed / 120)^2 times how much it
// kept its horizontal direction (0 for a turn of 90 degrees or more, or from
// rest); lastDirection becomes the new horizontal velocity.
float RollingLoudness(const VECTOR3& velocity, VECTOR3& lastDirection);

// Sound tasks, run by the sound step on source kRollingSoundSource; nothing
// without that source. The first starts "ballrolling" looping when the
// source is idle, then sets volume and position.
void applyRollingSound(cXKernel* kernel, float volume, const VECTOR3& position, const VECTOR3& velocity);
void muteRollingSound(cXKernel* kernel);

}  // namespace zqv

// A level group's record and its "difficulty.txt". Apart from the level
// records, so the file's reader needs nothing of the framework.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

struct LevelGroupRecord {
  int32_t currentLevel = -1;
  int32_t difficultyA = 1;
  int32_t difficultyB = 100;
  int32_t startLevel = 0;  // from the third value of "difficulty.txt", clamped to the group
  float baseTime = 100.0f;
  float totalTime = 100.0f;  // baseTime plus the time left over on every recorded level
};

// Reads "difficulty.txt" text: up to three white-space separated integers
// a, b, c (starting at 1, 100 and 0). The stream is tested before each read:
// once it is no longer good (a read failed, or the text ended within the
// number before) nothing is stored and the answer is false. Otherwise a and
// b are stored and startLevel = min(levelCount - 1, c - 1), both at least 0.
bool applyDifficulty(const std::string& text, int32_t levelCount, LevelGroupRecord& record);

}  // namespace zqv

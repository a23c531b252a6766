// The table play screen, "game". It exists so that the start-up can register
// it and the loading screen can hand over to it; it carries the small helpers
// the table's game code needs (digits, result order, board names).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/event_control.h"

namespace zqv {

class cRivovidTable;
class cTexture;

// One player's column of the results window (classic and 90-second games).
struct sResultPlayer {
  int32_t player = 0;
  int64_t total = 0;
  std::vector<std::string> labels;
  std::vector<std::string> values;
  std::vector<std::string> borders;  // colour texts
};

class c_pinballtable : public iBaseEventEntry {
 public:
  // Leaderboard types run from 0 to this.
  static constexpr int32_t kLastLeaderboardType = 21;

  explicit c_pinballtable(const char* name);
  ~c_pinballtable() override;
  int Update() override;

  // (value / 10^position) mod 10 with signed division, so a negative value
  // gives 0 to -9; a position outside 0..10 gives 0.
  static int8_t DecimalDigit(int64_t value, int32_t position);
  // Highest total first.
  static bool CompareTotals(const sResultPlayer& a, const sResultPlayer& b);

  // The catalogue title of the table being played, else its id.
  std::string GetTableTitle() const;
  // The board the scores of a leaderboard type go to for the current table;
  // a type outside 0..21 gives the title and " - " alone.
  std::string GetLeaderboardDisplayName(int32_t type) const;
  // The translated name of the type; empty outside 0..21.
  static std::string GetLeaderboardNameKey(int32_t type);

  // The table played on this screen; null until the screen makes its own.
  std::unique_ptr<cRivovidTable> table;
};

// Replaces the texture's image in place by the image of that name in the
// texture's own folder, so every user shows the new one; nothing when either
// is missing.
void ReloadTextureImage(cTexture* texture, const char* imageName);

}  // namespace zqv

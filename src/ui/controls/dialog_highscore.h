// The local high-score table: its child rows (at most 10) are made visible
// every frame and coloured; the row of the score added last pulses between
// white and yellow. The scores come from the score source the application
// wires to the local scoreboard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

// How the table reads the local scoreboard (which lives above this area).
struct sDialogScoreSource {
  // The index of the score added last, -1 when none.
  std::function<int32_t()> lastAdded;
  // Entry i's name and score; false past the end (an empty name and 0).
  std::function<bool(int32_t index, std::string* name, int64_t* score)> entry;
};
// Without wiring: no score was added and every entry is empty.
sDialogScoreSource& DialogScoreSource();

class cDialogHighscore : public cDialogProxy<cDialogHighscore, DIALOG_TYPE_HIGHSCORE> {
 public:
  static constexpr int32_t kMaxRows = 10;

  cDialogHighscore() = default;
  explicit cDialogHighscore(const char* controlName) : cDialogProxy(controlName) {}

  // Shows, fills and colours the rows; the highlighted one pulses.
  int32_t Update(float frameTime) override;

  // The value in decimal, "0"-padded on the left to the width, with a ","
  // before every third digit from the right: 1234567 is "1,234,567".
  static std::string FormatScore(int64_t value, int32_t minimumWidth);

  bool blinkUp = false;  // the pulse's blue is rising (toward white)
};

}  // namespace zqv

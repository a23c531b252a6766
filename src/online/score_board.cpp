#include "online/score_board.h"

namespace zqv {

bool cxScoreBoard::GetEntry(int32_t index, char* name, int64_t* score) const {
  (void)index;
  if (name != nullptr) name[0] = '\0';
  if (score != nullptr) *score = 0;
  return false;
}

}  // namespace zqv

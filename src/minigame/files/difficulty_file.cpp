#include "minigame/files/difficulty_file.h"

#include <algorithm>
#include <locale>
#include <sstream>

namespace zqv {

bool applyDifficulty(const std::string& text, int32_t levelCount, LevelGroupRecord& record) {
  if (text.empty()) return false;
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  int32_t a = 1;
  int32_t b = 100;
  int32_t c = 0;
  if (!stream.good()) return false;
  stream >> a;
  if (!stream.good()) return false;
  stream >> b;
  if (!stream.good()) return false;
  // The third value may be missing: c then keeps its 0.
  stream >> c;
  record.difficultyA = a;
  record.difficultyB = b;
  const int32_t last = std::max(levelCount - 1, 0);
  // In 64 bits: c may be the smallest int.
  const int64_t start = std::max<int64_t>(static_cast<int64_t>(c) - 1, 0);
  record.startLevel = static_cast<int32_t>(std::min<int64_t>(last, start));
  return true;
}

}  // namespace zqv

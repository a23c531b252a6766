#include "minigame/game_object/ghost_track.h"

#include <algorithm>
#include <limits>
#include <sstream>

namespace zqv {

std::string ghostTrackFileName(const std::string& stageDir, int32_t trackIndex) {
  return "@" + stageDir + "_track_" + std::to_string(static_cast<int64_t>(trackIndex) + 1) + ".dat";
}

void readGhostSamples(const std::string& text, std::vector<GhostSample>& samples) {
  std::istringstream stream(text);
  while (stream.good()) {
    GhostSample sample;
    if (!(stream >> sample.stamp)) return;
    float* values[3][4];
    for (int32_t group = 0; group < 3; ++group) {
      VECTOR4& value = sample.values[group];
      values[group][0] = &value.x;
      values[group][1] = &value.y;
      values[group][2] = &value.z;
      values[group][3] = &value.w;
    }
    for (int32_t group = 0; group < 3; ++group) {
      for (int32_t part = 0; part < 4; ++part) {
        if (!(stream >> *values[group][part])) return;  // the text ends before this float: dropped
        if (!stream.eof()) continue;
        // The text ends at this float: kept only at a group's end.
        if (part == 3) samples.push_back(sample);
        return;
      }
    }
    samples.push_back(sample);
  }
}

int32_t clampSavedCarIndex(int64_t value, size_t carCount) {
  // The index addresses the list: the last car is its size - 1.
  if (value < 1 || carCount == 0) return 0;
  const auto last = static_cast<int64_t>(std::min<size_t>(carCount - 1, std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(std::min(value, last));
}

}  // namespace zqv

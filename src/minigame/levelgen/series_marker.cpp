#include "minigame/levelgen/series_marker.h"

#include <cstddef>

namespace zqv {

void SeriesMarker::mark(const std::vector<float>& series, float, int32_t, int32_t spacing, int32_t none,
                        int32_t startLabel) {
  labels.assign(series.size(), none);
  int64_t last = -1;
  for (size_t i = 1; i + 1 < series.size(); ++i) {
    const bool peak = series[i] > series[i - 1] && series[i] >= series[i + 1];
    const auto index = static_cast<int64_t>(i);
    if (peak && (last < 0 || index - last >= spacing)) {
      labels[i] = startLabel;
      last = index;
    }
  }
}

}  // namespace zqv

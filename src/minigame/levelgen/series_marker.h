// Labels over a float series: the fuel cans of the editor go where it marks
// 1. The rule is ours, the least that the editor's use needs: each local
// maximum at least `spacing` samples after the last labelled index takes
// the start label, every other index `none`.
#pragma once

#include <cstdint>
#include <vector>

namespace zqv {

class SeriesMarker {
 public:
  void mark(const std::vector<float>& series, float weight, int32_t window, int32_t spacing, int32_t none,
            int32_t startLabel);

  // The constructor's defaults, kept; the rule above does not read them.
  float threshold = 0.5f;
  int32_t radius = 5;
  float tolerance = 0.001f;
  int32_t exclusion = 50;
  std::vector<int32_t> labels;
};

}  // namespace zqv

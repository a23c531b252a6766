// Joins the samples of the scene's playable grounds into one strip. So far
// it lays them end to end in the order they were added; the track profiles
// replace it.
#pragma once

#include <vector>

namespace zqv {

class GroundStripBuilder {
 public:
  void begin() { pending.clear(); }
  void add(const std::vector<float>& samples) { pending.insert(pending.end(), samples.begin(), samples.end()); }
  void finish(std::vector<float>& target) const { target = pending; }
  void end() { pending.clear(); }

  std::vector<float> pending;
};

}  // namespace zqv

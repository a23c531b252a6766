// A table of (ball, object) contact pairs, each alive for 0.2 s of physics
// time after its last report. The contact callback keeps one for contact
// events and one for hit sounds. No lock of its own: its owners guard it.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>

namespace zqv {

class BPhysis_Object;

class cDetectorEntry {
 public:
  static constexpr float kTouchTime = 0.2f;

  // False when either is null; otherwise the pair (first, second) gets 0.2 s.
  bool touch(BPhysis_Object* first, BPhysis_Object* second);
  // Every pair loses dt / scale; pairs at or below 0 are removed.
  void update(float dt, float scale);
  bool isTouching(const BPhysis_Object* first, const BPhysis_Object* second, float minTime) const;
  bool contains(const BPhysis_Object* first, const BPhysis_Object* second) const;
  // The pair's remaining time, 0 when absent.
  float getTime(const BPhysis_Object* first, const BPhysis_Object* second) const;
  // Removes every pair ("reset").
  void reset();
  // Removes the object's pairs on either side ("reset: %s" for each).
  void reset(const BPhysis_Object* object);
  // Removes the pair ("reset: %s %s") when present.
  void reset(const BPhysis_Object* first, const BPhysis_Object* second);

  size_t size() const { return m_pairs.size(); }

 private:
  using Key = std::pair<const BPhysis_Object*, const BPhysis_Object*>;
  struct KeyHash {
    size_t operator()(const Key& key) const {
      const size_t a = std::hash<const void*>()(key.first);
      return a ^ (std::hash<const void*>()(key.second) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    }
  };

  std::unordered_map<Key, float, KeyHash> m_pairs;  // remaining seconds
};

}  // namespace zqv

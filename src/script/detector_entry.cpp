#include "script/detector_entry.h"

#include "kernel/debug.h"
#include "script/physics_link.h"

namespace zqv {

bool cDetectorEntry::touch(BPhysis_Object* first, BPhysis_Object* second) {
  if (first == nullptr || second == nullptr) return false;
  m_pairs[Key(first, second)] = kTouchTime;
  return true;
}

void cDetectorEntry::update(float dt, float scale) {
  const float step = dt / scale;
  for (auto it = m_pairs.begin(); it != m_pairs.end();) {
    it->second -= step;
    it = it->second <= 0.0f ? m_pairs.erase(it) : std::next(it);
  }
}

bool cDetectorEntry::isTouching(const BPhysis_Object* first, const BPhysis_Object* second, float minTime) const {
  if (first == nullptr || second == nullptr) return false;
  auto it = m_pairs.find(Key(first, second));
  return it != m_pairs.end() && it->second >= minTime;
}

bool cDetectorEntry::contains(const BPhysis_Object* first, const BPhysis_Object* second) const {
  return first != nullptr && second != nullptr && m_pairs.count(Key(first, second)) != 0;
}

float cDetectorEntry::getTime(const BPhysis_Object* first, const BPhysis_Object* second) const {
  if (first == nullptr || second == nullptr) return 0.0f;
  auto it = m_pairs.find(Key(first, second));
  return it != m_pairs.end() ? it->second : 0.0f;
}

void cDetectorEntry::reset() {
  XLog(LOG_INFO, "cDetectorEntry", "reset");
  m_pairs.clear();
}

void cDetectorEntry::reset(const BPhysis_Object* object) {
  for (auto it = m_pairs.begin(); it != m_pairs.end();) {
    if (it->first.first != object && it->first.second != object) {
      ++it;
      continue;
    }
    if (object != nullptr) XLog(LOG_INFO, "cDetectorEntry", "reset: %s", PhysicsName(object).c_str());
    it = m_pairs.erase(it);
  }
}

void cDetectorEntry::reset(const BPhysis_Object* first, const BPhysis_Object* second) {
  auto it = m_pairs.find(Key(first, second));
  if (it == m_pairs.end()) return;
  const std::string a = first != nullptr ? PhysicsName(first) : "NULL";
  const std::string b = second != nullptr ? PhysicsName(second) : "NULL";
  XLog(LOG_INFO, "cDetectorEntry", "reset: %s %s", a.c_str(), b.c_str());
  m_pairs.erase(it);
}

}  // namespace zqv

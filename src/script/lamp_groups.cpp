#include "script/lamp_groups.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "script/event_base.h"
#include "script/lamps.h"
#include "script/script_values.h"

namespace zqv {

namespace {

// A non-negative count from a float: negative and not-a-number give 0, huge
// values the largest count.
uint32_t ToCount(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

// The largest integer i with value >= i, held to 0 to limit.
size_t BarLength(double value, size_t limit) {
  if (!(value >= 0.0)) return 0;
  const double whole = std::floor(value);
  return whole >= static_cast<double>(limit) ? limit : static_cast<size_t>(whole);
}

}  // namespace

int32_t LampGroupPattern(const char* word) {
  static const char* const kWords[] = {"RUNNER_TH", "RUNNER", "PULSE",  "FLASH",       "BACKRUNNER", "BACKSTEP",
                                       "ON",        "STEP",   "TOSTEP", "TOSTEPFLASH", "ONLASTFLASH"};
  for (int32_t type = 0; type < static_cast<int32_t>(std::size(kWords)); ++type) {
    if (TextEquals(kWords[type], word)) return type;
  }
  return -1;
}

XMLEventLamps* XMLEventLampGroup::lamps() const { return m_owner != nullptr ? m_owner->getLamps() : nullptr; }

void XMLEventLampGroup::reset() {
  m_speed = 2.0f;
  m_type = LAMPGROUP_RUNNER_TH;
  m_end = 0;
  m_position = 0.0f;
  m_loops = -1;
  m_stepCallback.clear();
  m_loopCallback.clear();
  m_lamps.clear();
}

void XMLEventLampGroup::switchOff() {
  XMLEventLamps* table = lamps();
  if (table == nullptr) return;
  for (int32_t lamp : m_lamps) table->setStatus(lamp, LAMPS_OFF);
}

void XMLEventLampGroup::copyTo(XMLEventLampGroup& other) const {
  if (&other == this) return;
  other.m_speed = m_speed;
  other.m_type = m_type;
  other.m_end = m_end;
  other.m_position = m_position;
  other.m_loops = m_loops;
  other.m_lamps = m_lamps;
  other.m_stepCallback = m_stepCallback;
  other.m_loopCallback = m_loopCallback;
}

void XMLEventLampGroup::setLamp(size_t k, int32_t status) {
  if (XMLEventLamps* table = lamps()) table->setStatus(m_lamps[k], status);
}

void XMLEventLampGroup::lightBriefly(size_t k) {
  XMLEventLamps* table = lamps();
  if (table == nullptr) return;
  // Refreshed every frame while lit; once left, the lamp glows out and expires.
  table->setStatus(m_lamps[k], LAMPS_ON);
  table->setTimer(m_lamps[k], kGlowTime);
}

void XMLEventLampGroup::applyPattern(float t, float count, float& scale) {
  const size_t n = m_lamps.size();
  const size_t end = std::min<size_t>(m_end, n);
  const int64_t last = static_cast<int64_t>(m_end) - 1;  // the pattern's last lamp, -1 for none
  switch (m_type) {
    case LAMPGROUP_RUNNER_TH:
      if (m_end != 0) {
        lightBriefly(std::min<size_t>(ToCount(static_cast<double>(t * count)), n - 1));
        if (m_end >= 2) {
          setLamp(m_end - 1, LAMPS_ON);
          if (XMLEventLamps* table = lamps()) table->setTimer(m_lamps[m_end - 1], XMLEventLamps::kInfinite);
        }
        for (size_t k = end; k < n; ++k) setLamp(k, LAMPS_OFF);
      } else {
        for (size_t k = 1; k < n; ++k) setLamp(k, LAMPS_OFF);  // the first keeps its state
      }
      break;
    case LAMPGROUP_RUNNER: {
      const size_t m = BarLength(static_cast<double>(static_cast<float>(m_end + 1) * m_position), n);
      for (size_t k = 0; k < m; ++k) lightBriefly(k);
      break;
    }
    case LAMPGROUP_PULSE: {
      scale *= 0.5f;
      const float u = t > 0.5f ? 1.0f - t : t;
      const size_t m = BarLength(static_cast<double>(static_cast<float>(m_end + 1) * 2.0f * u), n);
      for (size_t k = 0; k < m; ++k) lightBriefly(k);
      break;
    }
    case LAMPGROUP_FLASH:
      scale *= 0.5f;
      for (size_t k = 0; k < end; ++k) {
        if (m_position > 0.5f) {
          lightBriefly(k);
        } else {
          setLamp(k, LAMPS_OFF);
        }
      }
      break;
    case LAMPGROUP_BACKRUNNER: {
      const size_t m = BarLength((1.0 - static_cast<double>(m_position)) * static_cast<double>(m_end), n);
      for (size_t k = 0; k < m; ++k) lightBriefly(k);
      break;
    }
    case LAMPGROUP_BACKSTEP: {
      const uint32_t k = ToCount((1.0 - static_cast<double>(t)) * static_cast<double>(count));
      if (k >= 1 && k <= n) lightBriefly(k - 1);
      break;
    }
    case LAMPGROUP_ON:
      for (size_t k = 0; k < n; ++k) setLamp(k, k < end ? LAMPS_ON : LAMPS_OFF);
      break;
    case LAMPGROUP_STEP:
      if (m_end != 0) {
        const int64_t k = TruncateToInt(t * count);
        if (k >= 0 && k < static_cast<int64_t>(n)) lightBriefly(static_cast<size_t>(k));
      }
      break;
    case LAMPGROUP_TOSTEP:
      for (size_t k = 0; k < n; ++k) setLamp(k, static_cast<int64_t>(k) == last ? LAMPS_ON : LAMPS_OFF);
      break;
    case LAMPGROUP_TOSTEPFLASH:
      for (size_t k = 0; k < n; ++k) {
        if (XMLEventLamps* table = lamps()) table->setTimer(m_lamps[k], XMLEventLamps::kInfinite);
        setLamp(k, static_cast<int64_t>(k) == last ? LAMPS_FLASHING : LAMPS_OFF);
      }
      break;
    case LAMPGROUP_ONLASTFLASH:
      for (size_t k = 0; k < n; ++k) {
        const int64_t at = static_cast<int64_t>(k);
        setLamp(k, at < last ? LAMPS_ON : at == last ? LAMPS_FLASHING : LAMPS_OFF);
      }
      break;
    default: break;
  }
}

void XMLEventLampGroup::update(float dt) {
  const size_t n = m_lamps.size();
  if (n == 0 || m_loops == 0) return;
  const float t = m_position;
  float scale = 0.0f;
  float count = 0.0f;  // the pattern's length as a float; 0 keeps the position still
  if (m_end > n) m_end = static_cast<uint32_t>(n);

  if (m_end != 0) {
    count = static_cast<float>(m_end);
    scale = static_cast<float>(n) / count;
  } else if (m_loops > 0) {
    // No pattern length: each frame counts one loop.
    --m_loops;
    if (m_loops == 0) fire(m_loopCallback, 1);
    return;
  }

  applyPattern(t, count, scale);

  float p = m_speed * dt * scale + m_position;
  m_position = p;
  if (p > 1.0f) {
    m_position = 1.0f;
    p = 1.0f;
  }

  const int64_t a = TruncateToInt((1.0f - p) * count);
  const int64_t b = TruncateToInt((1.0f - t) * count);
  const int64_t steps = b > a ? b - a : a - b;

  if (p >= 1.0f) {
    m_position = 0.0f;  // the cycle restarts; the rest of the frame is dropped
    if (m_loops > 0) --m_loops;
  }
  if (steps > 0) fire(m_stepCallback, static_cast<int32_t>(std::min<int64_t>(steps, INT32_MAX)));
  if (m_loops == 0) fire(m_loopCallback, 1);
}

void XMLEventLampGroup::fire(const std::string& name, int32_t times) {
  XMLEventLamps* table = lamps();
  XMLEventBase* script = table != nullptr ? table->getScript() : nullptr;
  if (script == nullptr || name.empty()) return;
  // A copy: the event may change the group's callbacks.
  const std::string event = name;
  for (int32_t i = 0; i < times; ++i) script->callEvent(event.c_str(), nullptr, nullptr);
}

XMLEventLampGroups::XMLEventLampGroups(XMLEventLamps* lamps) : m_lamps(lamps) {
  m_groups.reserve(kGroupCount);
  for (int32_t i = 0; i < kGroupCount; ++i) m_groups.push_back(std::make_unique<XMLEventLampGroup>(this));
}

XMLEventLampGroups::~XMLEventLampGroups() {
  for (auto& group : m_groups) group->reset();
}

XMLEventLampGroup* XMLEventLampGroups::getGroup(int32_t n) {
  if (n < 0 || n >= kGroupCount) return nullptr;
  return m_groups[static_cast<size_t>(n)].get();
}

void XMLEventLampGroups::resetAll() {
  for (auto& group : m_groups) group->reset();
}

void XMLEventLampGroups::update(float dt) {
  for (auto& group : m_groups) group->update(dt);
}

void XMLEventLampGroups::copyTo(XMLEventLampGroups& other) const {
  for (size_t i = 0; i < m_groups.size() && i < other.m_groups.size(); ++i) m_groups[i]->copyTo(*other.m_groups[i]);
}

}  // namespace zqv

#include "kernel/clock.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "platform/platform.h"

namespace zqv {

namespace {

// The first counter reading of the process.
double ProcessStart(double now) {
  static const double start = now;
  return start;
}

// Timers read the kernel's clock; without one, the plain monotonic clock.
double TimerReading() {
  cXClock* clock = GetKernel()->m_clock;
  return clock != nullptr ? clock->ReadCounter() : platform::MonotonicSeconds();
}

const double kDefaultFrameTime = static_cast<double>(1.0f / 60.0f);

}  // namespace

// --- cXTimer -----------------------------------------------------------------

void cXTimer::Start() {
  m_running = 1;
  ++m_starts;
  m_startReading = TimerReading();
  m_freshness = 1.0;
}

void cXTimer::Stop() {
  m_running = 0;
  AddSample(TimerReading() - m_startReading);
}

void cXTimer::AddSample(double duration) {
  if (m_starts > 1) duration += m_last;
  m_last = duration;
  if (m_first == 1) {
    m_min = m_max = m_average = duration;
    m_first = 0;
  } else {
    m_min = std::min(m_min, duration);
    m_max = std::max(m_max, duration);
    m_average = (duration + m_average) * 0.5;
  }
  m_freshness = 1.0;
}

bool cXTimer::Age(double frameTime) {
  m_starts = 0;
  m_freshness -= frameTime;
  return m_freshness < 0.0;
}

// --- history -------------------------------------------------------------------

void cCountdownSnapshot::Capture(cXClock* from) {
  if (from == nullptr) return;
  cXScopedLock guard(from->GetLock());
  for (int32_t i = 0; i < kCountdownSlots; ++i) slots[i] = *from->GetCountdownSlot(i);
  clock = from;
}

void cCountdownSnapshot::Restore() {
  if (clock == nullptr) return;
  cXScopedLock guard(clock->GetLock());
  for (int32_t i = 0; i < kCountdownSlots; ++i) {
    sCountdownSlot* slot = clock->GetCountdownSlot(i);
    if (slot->flags != 2) *slot = slots[i];
  }
}

void cCountdownSnapshot::Clear() { *this = cCountdownSnapshot(); }

cCountdownHistory::cCountdownHistory(cXClock* clock) : m_clock(clock), m_entries(new cCountdownSnapshot[kEntries]) {}

void cCountdownHistory::Capture() { m_entries[m_index].Capture(m_clock); }
void cCountdownHistory::Restore() { m_entries[m_index].Restore(); }
void cCountdownHistory::ClearCurrent() { m_entries[m_index].Clear(); }

void cCountdownHistory::ClearAll() {
  for (int32_t i = 0; i < kEntries; ++i) m_entries[i].Clear();
  m_index = 0;
}

void cCountdownHistory::Advance() {
  m_index = m_index + 1 >= kEntries ? 0 : m_index + 1;
  m_entries[m_index].Clear();
}

void cCountdownHistory::StepBack() {
  m_entries[m_index].Clear();
  m_index = m_index - 1 < 0 ? kEntries - 1 : m_index - 1;
}

// --- cXClock -------------------------------------------------------------------

cXClock::cXClock() { ResetAll(); }

cXClock::~cXClock() = default;

void cXClock::ResetAll() {
  cXScopedLock guard(m_lock);
  m_startTime = m_lastReading = m_accumulator = m_rawFrameTime = m_smoothedFrameTime = 0.0;
  m_phase = 0.0f;
  std::fill(std::begin(m_callCounts), std::end(m_callCounts), 0);
  std::fill(std::begin(m_callbacks), std::end(m_callbacks), nullptr);
  Update();
  for (sCountdownSlot& slot : m_slots) {
    slot = sCountdownSlot();
    slot.changed = 5;
  }
  m_timeScale = 1.0f;
  m_history = std::make_unique<cCountdownHistory>(this);
}

double cXClock::ReadCounter() {
  cXScopedLock guard(m_lock);
  const double now = platform::MonotonicSeconds();
  const double delta = now - m_lastReading;
  m_lastReading = now;
  m_accumulator += static_cast<double>(static_cast<float>(delta));
  if (m_startTime == 0.0) m_startTime = ProcessStart(now);
  if (m_accumulator < 0.0) m_accumulator = 0.0;
  return m_accumulator;
}

void cXClock::Update() {
  cXScopedLock guard(m_lock);
  ReadCounter();
  m_rawFrameTime = m_accumulator;
  m_accumulator = 0.0;
  const double a = m_smoothedFrameTime != 0.0 ? m_smoothedFrameTime : m_rawFrameTime;
  m_smoothedFrameTime = a + ((a + m_rawFrameTime) * 0.5 - a) * 0.1;
  m_phase = static_cast<float>(std::fmod(static_cast<double>(m_phase) + m_smoothedFrameTime, 3.14));
  GetTimer("GetElapsedTime")->AddSample(m_smoothedFrameTime);
  for (int32_t i = 0; i < kCountdownSlots; ++i) StepSlot(i);
}

void cXClock::StepSlot(int32_t index) {
  sCountdownSlot& slot = m_slots[index];
  slot.changed = 5;
  if (slot.state != 3) return;
  float dt = static_cast<float>(m_smoothedFrameTime);
  if (slot.flags != 1) dt /= m_timeScale;
  bool fires = false;
  if (slot.direction == 0) {
    slot.value += dt;
    fires = (slot.flags & 0x4) == 0 && slot.value > slot.limit;
  } else {
    slot.value -= dt;
    fires = (slot.flags & 0x4) == 0 && slot.limit > slot.value;
  }
  if (fires) {
    SetCountdownState(index, 1);
    slot.value = slot.limit;
    if (slot.name[0] != '\0') {
      cXEventControl* screens = GetKernel()->m_eventControl;
      if (screens != nullptr) screens->Broadcast(slot.name);
    }
  }
  if (m_callbacks[index] != nullptr && slot.value >= slot.limit) TickCountdown(index);
}

void cXClock::Reset() {
  cXScopedLock guard(m_lock);
  Update();
  Update();
  m_rawFrameTime = m_smoothedFrameTime = kDefaultFrameTime;
}

float cXClock::GetElapsedTime() {
  cXScopedLock guard(m_lock);
  return static_cast<float>(m_smoothedFrameTime);
}

float cXClock::GetRawElapsedTime() {
  cXScopedLock guard(m_lock);
  return static_cast<float>(m_rawFrameTime);
}

double cXClock::GetRunTime() {
  cXScopedLock guard(m_lock);
  return m_lastReading - m_startTime;
}

float cXClock::GetPhase() {
  cXScopedLock guard(m_lock);
  return m_phase;
}

void cXClock::SetFrameTime(double seconds) {
  cXScopedLock guard(m_lock);
  m_rawFrameTime = m_smoothedFrameTime = seconds;
}

void cXClock::SetAccumulator(double seconds) {
  cXScopedLock guard(m_lock);
  m_accumulator = seconds;
  ReadCounter();
  m_accumulator = seconds;
}

void cXClock::SetTimeScale(float scale) {
  cXScopedLock guard(m_lock);
  m_timeScale = scale;
}

float cXClock::GetTimeScale() {
  cXScopedLock guard(m_lock);
  return m_timeScale;
}

cXTimer* cXClock::GetTimer(const std::string& name) {
  cXScopedLock guard(m_lock);
  return &m_timers[name];
}

void cXClock::SetCountdown(int32_t index, float limit, bool startNow, const char* name) {
  cXScopedLock guard(m_lock);
  if (!Valid(index) || limit < 0.0f) return;
  sCountdownSlot& slot = m_slots[index];
  slot.value = 0.0f;
  slot.limit = limit;
  slot.direction = 0;
  if (name != nullptr) SetCountdownName(index, name);
  if (startNow) slot.state = 3;
}

void cXClock::ResetCountdown(int32_t index, float value) {
  cXScopedLock guard(m_lock);
  if (!Valid(index)) return;
  m_slots[index].start = value;
  m_slots[index].value = value;
}

void cXClock::RestartCountdown(int32_t index) {
  cXScopedLock guard(m_lock);
  if (Valid(index)) m_slots[index].value = m_slots[index].start;
}

void cXClock::SetCountdownLength(int32_t index, float limit) {
  cXScopedLock guard(m_lock);
  if (Valid(index)) m_slots[index].limit = limit;
}

float cXClock::GetCountdownLength(int32_t index) {
  cXScopedLock guard(m_lock);
  return Valid(index) ? m_slots[index].limit : 0.0f;
}

void cXClock::SetCountdownValue(int32_t index, float value) {
  cXScopedLock guard(m_lock);
  if (Valid(index)) m_slots[index].value = value;
}

float cXClock::GetCountdownValue(int32_t index) {
  cXScopedLock guard(m_lock);
  return Valid(index) ? m_slots[index].value : 0.0f;
}

float cXClock::GetCountdownStart(int32_t index) {
  cXScopedLock guard(m_lock);
  return Valid(index) ? m_slots[index].start : 0.0f;
}

void cXClock::SetCountdownUserData(int32_t index, int32_t direction) {
  cXScopedLock guard(m_lock);
  if (Valid(index)) m_slots[index].direction = direction;
}

int32_t cXClock::GetCountdownUserData(int32_t index) {
  cXScopedLock guard(m_lock);
  return Valid(index) ? m_slots[index].direction : 0;
}

void cXClock::SetCountdownState(int32_t index, int32_t state) {
  cXScopedLock guard(m_lock);
  if (!Valid(index)) return;
  m_slots[index].changed = 4 + (m_slots[index].state == state ? 1 : 0);
  m_slots[index].state = state;
}

int32_t cXClock::GetCountdownState(int32_t index) {
  cXScopedLock guard(m_lock);
  return Valid(index) ? m_slots[index].state : 0;
}

int32_t cXClock::GetCountdownChanged(int32_t index) {
  cXScopedLock guard(m_lock);
  return Valid(index) ? m_slots[index].changed : 0;
}

void cXClock::SetCountdownFlags(int32_t index, int32_t flags) {
  cXScopedLock guard(m_lock);
  if (Valid(index)) m_slots[index].flags = flags;
}

int32_t cXClock::GetCountdownFlags(int32_t index) {
  cXScopedLock guard(m_lock);
  return Valid(index) ? m_slots[index].flags : 0;
}

void cXClock::SetCountdownName(int32_t index, const char* name) {
  cXScopedLock guard(m_lock);
  if (!Valid(index)) return;
  char* field = m_slots[index].name;
  std::memset(field, 0, sizeof(m_slots[index].name));
  // A longer name is cut rather than written past the field.
  if (name != nullptr) std::strncpy(field, name, sizeof(m_slots[index].name) - 1);
}

const char* cXClock::GetCountdownName(int32_t index) {
  cXScopedLock guard(m_lock);
  if (!Valid(index) || m_slots[index].name[0] == '\0') return nullptr;
  return m_slots[index].name;
}

void cXClock::SetCountdownCallback(int32_t index, CountdownCallback callback) {
  cXScopedLock guard(m_lock);
  if (Valid(index)) m_callbacks[index] = callback;
}

int32_t cXClock::GetCountdownCallCount(int32_t index) {
  cXScopedLock guard(m_lock);
  return Valid(index) ? m_callCounts[index] : -1;
}

void cXClock::ResetCountdownCallCount(int32_t index) {
  cXScopedLock guard(m_lock);
  if (Valid(index)) m_callCounts[index] = 0;
}

sCountdownSlot* cXClock::GetCountdownSlot(int32_t index) {
  cXScopedLock guard(m_lock);
  return Valid(index) ? &m_slots[index] : nullptr;
}

void cXClock::TickCountdown(int32_t index) {
  cXScopedLock guard(m_lock);
  if (!Valid(index) || m_callbacks[index] == nullptr) return;
  sCountdownSlot& slot = m_slots[index];
  ++m_callCounts[index];
  sCountdownResult result;
  result.limit = slot.limit;
  result.calls = m_callCounts[index];
  result.name = slot.name;
  m_callbacks[index](index, &result);
  if (result.stop != 0) {
    m_callCounts[index] = 0;
  } else {
    slot.value = 0.0f;
    SetCountdownState(index, 3);
  }
  if (result.newLimit != -1.0f && result.newLimit > 0.0f) slot.limit = result.newLimit;
  if (result.resetCount == 1) m_callCounts[index] = 0;
  if (result.newCount != -1 && result.newCount != 0) m_callCounts[index] = result.newCount;
}

// --- calendar and processor ---------------------------------------------------

void GetLocalTime(sLocalTime* out) {
  if (out == nullptr) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  out->year = local.tm_year;
  out->month = local.tm_mon + 1;
  out->day = local.tm_mday;
  out->weekday = local.tm_wday;
  out->hour = local.tm_hour;
  out->minute = local.tm_min;
  out->second = local.tm_sec;
}

int32_t DayOfWeek(int32_t year, int32_t month, int32_t day) {
  static const int32_t offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  if (month < 3) year -= 1;
  int32_t weekday = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
  return weekday < 0 ? weekday + 7 : weekday;
}

void PinThreadToFirstCpu() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof(mask), &mask) != 0 || CPU_COUNT(&mask) == 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &mask)) continue;
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(cpu, &first);
    pthread_setaffinity_np(pthread_self(), sizeof(first), &first);
    return;
  }
}

}  // namespace zqv

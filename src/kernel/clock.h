// The clock component: frame time and its smoothed value, a wrapping phase,
// 40 countdown slots that fire when they reach their limit, and named timers
// that measure the frame's phases.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "kernel/locks.h"

namespace zqv {

class cXClock;

class cXTimer {
 public:
  void Start();
  void Stop();
  // Records a measured duration: runs since the last Age add up.
  void AddSample(double duration);
  double GetTime() const { return m_last; }
  double GetMin() const { return m_min; }
  double GetMax() const { return m_max; }
  double GetAverage() const { return m_average; }
  int32_t GetStarts() const { return m_starts; }
  bool IsRunning() const { return m_running != 0; }
  double GetFreshness() const { return m_freshness; }
  // Called by the overlay once per frame: a new sum starts; true once the
  // timer has not been touched for a while.
  bool Age(double frameTime);
  std::map<std::string, cXTimer>& Children() { return m_children; }

 private:
  double m_startReading = 0.0;
  double m_last = 0.0;
  double m_min = -999.0;
  double m_max = -999.0;
  double m_average = -999.0;
  int32_t m_starts = 0;
  int32_t m_first = 1;
  int32_t m_running = 0;
  double m_freshness = 1.0;
  std::map<std::string, cXTimer> m_children;
};

// One countdown slot; also the unit of a history snapshot.
struct sCountdownSlot {
  float start = 0.0f;
  float limit = 0.0f;
  float value = 0.0f;
  int32_t direction = 0;  // 0 counts up, anything else down
  int32_t state = 0;      // 0 idle, 3 running, 1 fired, 2 handled by the user
  int32_t changed = 0;    // 4 (+1 when a state change kept the value), 5 after a tick
  int32_t flags = 0;      // == 1 unscaled; & 0x4 never fires; == 2 kept by a history restore
  char name[40] = {};     // broadcast as a screen message when the slot fires
};

// What a slot callback may change.
struct sCountdownResult {
  uint8_t stop = 0;
  uint8_t resetCount = 0;
  float newLimit = -1.0f;
  float limit = 0.0f;
  int32_t calls = 0;
  int32_t newCount = -1;
  const char* name = nullptr;
};

using CountdownCallback = void (*)(int32_t index, sCountdownResult* result);

const int32_t kCountdownSlots = 40;

struct cCountdownSnapshot {
  sCountdownSlot slots[kCountdownSlots];
  cXClock* clock = nullptr;

  void Capture(cXClock* from);
  void Restore();
  void Clear();
};

class cCountdownHistory {
 public:
  static const int32_t kEntries = 600;

  explicit cCountdownHistory(cXClock* clock);
  void Capture();
  void Restore();
  void ClearCurrent();
  void ClearAll();
  void Advance();
  void StepBack();
  int32_t GetIndex() const { return m_index; }
  const cCountdownSnapshot& Current() const { return m_entries[m_index]; }

 private:
  cXClock* m_clock = nullptr;
  std::unique_ptr<cCountdownSnapshot[]> m_entries;
  int32_t m_index = 0;
};

class cXClock {
 public:
  cXClock();
  ~cXClock();
  cXClock(const cXClock&) = delete;
  cXClock& operator=(const cXClock&) = delete;

  void Update();
  // Restarts the smoothing: the frame time is 1/60 s again.
  void Reset();
  // Time read since the last Update, in seconds.
  double ReadCounter();
  float GetElapsedTime();
  float GetRawElapsedTime();
  double GetRunTime();
  float GetPhase();
  void SetFrameTime(double seconds);
  void SetAccumulator(double seconds);
  void SetTimeScale(float scale);
  float GetTimeScale();
  cXTimer* GetTimer(const std::string& name);
  // The named timers by name; children hang below their parents. Read on
  // the main thread, which alone adds timers.
  std::map<std::string, cXTimer>& GetTimers() { return m_timers; }
  cCountdownHistory* GetHistory() { return m_history.get(); }

  // Countdown slots: indexes outside 0 to 39 are ignored.
  void SetCountdown(int32_t index, float limit, bool startNow, const char* name = nullptr);
  void ResetCountdown(int32_t index, float value);
  void RestartCountdown(int32_t index);
  void SetCountdownLength(int32_t index, float limit);
  float GetCountdownLength(int32_t index);
  void SetCountdownValue(int32_t index, float value);
  float GetCountdownValue(int32_t index);
  float GetCountdownStart(int32_t index);
  void SetCountdownUserData(int32_t index, int32_t direction);
  int32_t GetCountdownUserData(int32_t index);
  void SetCountdownState(int32_t index, int32_t state);
  int32_t GetCountdownState(int32_t index);
  int32_t GetCountdownChanged(int32_t index);
  void SetCountdownFlags(int32_t index, int32_t flags);
  int32_t GetCountdownFlags(int32_t index);
  void SetCountdownName(int32_t index, const char* name);
  const char* GetCountdownName(int32_t index);
  void SetCountdownCallback(int32_t index, CountdownCallback callback);
  int32_t GetCountdownCallCount(int32_t index);
  void ResetCountdownCallCount(int32_t index);
  sCountdownSlot* GetCountdownSlot(int32_t index);
  void TickCountdown(int32_t index);

  cXCriticalSection& GetLock() { return m_lock; }

 private:
  static bool Valid(int32_t index) { return index >= 0 && index < kCountdownSlots; }
  void ResetAll();
  void StepSlot(int32_t index);

  cXCriticalSection m_lock;
  double m_startTime = 0.0;
  double m_lastReading = 0.0;
  double m_accumulator = 0.0;
  double m_rawFrameTime = 0.0;
  double m_smoothedFrameTime = 0.0;
  float m_phase = 0.0f;
  std::unique_ptr<cCountdownHistory> m_history;
  sCountdownSlot m_slots[kCountdownSlots];
  float m_timeScale = 1.0f;
  std::map<std::string, cXTimer> m_timers;
  int32_t m_callCounts[kCountdownSlots] = {};
  CountdownCallback m_callbacks[kCountdownSlots] = {};
};

// Local calendar time: year - 1900, month 1 to 12, day, weekday (0 Sunday),
// hour, minute, second.
struct sLocalTime {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t weekday = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};
void GetLocalTime(sLocalTime* out);
// Weekday 0 (Sunday) to 6 of a date, month 1 to 12.
int32_t DayOfWeek(int32_t year, int32_t month, int32_t day);
// Restricts the calling thread to the lowest processor it may run on.
void PinThreadToFirstCpu();

}  // namespace zqv

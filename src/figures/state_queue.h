// The small state machine every figure and tower carries: named, timed
// states asked for in order, one made current per advance, and a short
// history of interrupted states to return to. The queue does not know what
// a state means; its owner dispatches on the current name and decides when
// a state is finished.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace zqv {

struct sStateEntry {
  std::string name;
  float timer = 0.0f;     // seconds left; the owner counts it down
  float duration = 1.0f;  // the time given, 1.0 when none was
  uint8_t finished = 0;   // set by the owner when the timer ran out
  uint8_t keep = 0;       // becoming current puts the replaced state into the history
};

class cStateQueue {
 public:
  static constexpr size_t kHistorySize = 5;

  std::deque<sStateEntry> pending;  // oldest first
  std::deque<sStateEntry> history;  // newest last
  sStateEntry act_state;            // the current state
  int32_t entryStage = 1;           // 1 once an advance made a state current; the owner moves it on
  int32_t secondAnimActive = 0;     // the owner's field (a figure's ice model); the queue never touches it
  uint8_t changed = 0;              // the next advance takes a pending state

  // A time above 0 gives the entry that timer and duration, any other time
  // timer 0 and duration 1.
  void Enqueue(const std::string& name, float time);
  // Enqueue, then ask the next advance to take it.
  void Request(const std::string& name, float time);
  // Nothing when the current state or a pending one has the name.
  void RequestOnce(const std::string& name, float time, bool keep);
  // Queues the newest history state whose name is not skipName (dropping
  // the ones above it), or fallbackName when all of them have it. Nothing
  // with an empty history.
  void ReturnToPrevious(const std::string& skipName, const std::string& fallbackName);
  // Empties the pending states and the history; the current state stays.
  void Clear();
  void PopFront();
  // When asked and a state is pending, the oldest becomes current. The
  // owner's id is not used.
  void Advance(int32_t ownerId);
};

}  // namespace zqv

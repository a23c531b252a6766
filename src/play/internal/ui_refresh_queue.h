// The play screen's queue of UI refresh codes: any thread appends, the main
// thread drains it through the screen's RefreshUI. The queue has its own
// leaf lock, never held while a code runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "kernel/locks.h"

namespace zqv {

class c_pinballtable;

class cUIRefreshQueue {
 public:
  // Appends a code (any thread).
  void Queue(int32_t code);
  size_t Count();
  // Empties the queue without running the codes.
  void Clear();
  // Runs every queued code once through the screen's RefreshUI, oldest
  // first, also those queued while it runs.
  void Drain(c_pinballtable& s);

 private:
  // The oldest code, taken off the queue; false when it is empty.
  bool TakeOldest(int32_t& code);

  cXCriticalSection lock;
  std::deque<int32_t> codes;
};

}  // namespace zqv

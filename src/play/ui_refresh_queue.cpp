// The play screen's queue of UI refresh codes.
#include "play/internal/ui_refresh_queue.h"

#include "play/pinball_table.h"

namespace zqv {

void cUIRefreshQueue::Queue(int32_t code) {
  cXScopedLock guard(lock);
  codes.push_back(code);
}

size_t cUIRefreshQueue::Count() {
  cXScopedLock guard(lock);
  return codes.size();
}

void cUIRefreshQueue::Clear() {
  cXScopedLock guard(lock);
  codes.clear();
}

bool cUIRefreshQueue::TakeOldest(int32_t& code) {
  cXScopedLock guard(lock);
  if (codes.empty()) return false;
  code = codes.front();
  codes.pop_front();
  return true;
}

void cUIRefreshQueue::Drain(c_pinballtable& s) {
  int32_t code = 0;
  // Outside the lock: the refresh may queue codes or drain again.
  while (TakeOldest(code)) s.RefreshUI(code);
}

}  // namespace zqv

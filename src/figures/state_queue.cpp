#include "figures/state_queue.h"

namespace zqv {

namespace {

sStateEntry MakeEntry(const std::string& name, float time, bool keep) {
  sStateEntry entry;
  entry.name = name;
  if (time > 0.0f) {
    entry.timer = time;
    entry.duration = time;
  }
  entry.keep = keep ? 1 : 0;
  return entry;
}

}  // namespace

void cStateQueue::Enqueue(const std::string& name, float time) { pending.push_back(MakeEntry(name, time, false)); }

void cStateQueue::Request(const std::string& name, float time) {
  Enqueue(name, time);
  changed = 1;
}

void cStateQueue::RequestOnce(const std::string& name, float time, bool keep) {
  if (act_state.name == name) return;
  for (const sStateEntry& entry : pending) {
    if (entry.name == name) return;
  }
  pending.push_back(MakeEntry(name, time, keep));
  changed = 1;
}

void cStateQueue::ReturnToPrevious(const std::string& skipName, const std::string& fallbackName) {
  if (history.empty()) return;
  std::string name = skipName;
  while (name == skipName && !history.empty()) {
    name = history.back().name;
    history.pop_back();
  }
  if (name == skipName) name = fallbackName;
  pending.push_back(MakeEntry(name, 0.0f, false));
  changed = 1;
}

void cStateQueue::Clear() {
  pending.clear();
  history.clear();
}

void cStateQueue::PopFront() {
  if (!pending.empty()) pending.pop_front();
}

void cStateQueue::Advance(int32_t ownerId) {
  (void)ownerId;
  if (changed == 0 || pending.empty()) return;
  if (pending.front().keep != 0) history.push_back(act_state);
  act_state = pending.front();
  pending.pop_front();
  entryStage = 1;
  if (history.size() > kHistorySize) history.pop_front();
  changed = 0;
}

}  // namespace zqv

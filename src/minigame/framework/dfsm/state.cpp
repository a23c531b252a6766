#include "minigame/framework/dfsm/state.h"

#include <utility>

namespace zqv::dfsm {

void IState::post(Event event) {
  if (parent == nullptr) return;
  parent->queue.push_back(std::move(event));
}

IStateMachine::~IStateMachine() = default;

void IStateMachine::enterInitialChild(Event&) {}

std::deque<DeferredEvent>& IStateMachine::slotQueue(int32_t slot) {
  if (static_cast<size_t>(slot) >= slotQueues.size()) slotQueues.resize(static_cast<size_t>(slot) + 1);
  return slotQueues[static_cast<size_t>(slot)];
}

void IStateMachine::reserveSlot(int32_t slot) {
  if (static_cast<size_t>(slot) >= children.size()) children.resize(static_cast<size_t>(slot) + 1, nullptr);
}

int32_t IStateMachine::dispatchToChildren(int32_t channel, Event& event) {
  if (event.slot >= 0) {
    const auto count = static_cast<int32_t>(children.size());
    if (count == 0) return -1;
    const int32_t chosen = event.slot < count ? event.slot : count - 1;
    const int32_t result = deliverToChild(event, chosen);
    return result != 0 ? result - 1 : -1;
  }
  if (channel != 0) {
    if (channel < 0 || channel > kChannels) return -1;
    // The set may change under a delivery (a transition moves the slot's
    // subscriptions): go on from the next slot above the last one visited.
    const std::set<int32_t>& listeners = channelSlots[channel - 1];
    for (auto it = listeners.begin(); it != listeners.end();) {
      const int32_t slot = *it;
      const int32_t result = deliverToChild(event, slot);
      if (result != 0) return result - 1;
      it = listeners.upper_bound(slot);
    }
    return -1;
  }
  for (size_t i = 0; i < children.size(); ++i) {
    const int32_t result = deliverToChild(event, static_cast<int32_t>(i));
    if (result != 0) return result - 1;
  }
  return -1;
}

namespace {

const void* typeIn(const IStateMachine& machine, int32_t slot) {
  const IState* child = machine.children[static_cast<size_t>(slot)];
  return child != nullptr ? child->type : nullptr;
}

}  // namespace

int32_t IStateMachine::deliverToChild(Event& event, int32_t slot) {
  const auto at = static_cast<size_t>(slot);
  if (at >= children.size() || children[at] == nullptr) return 0;
  const void* before = children[at]->type;
  int32_t result = children[at]->handleEvent(event);
  if (result != 0) return result;  // this composite may be gone
  if (at >= slotQueues.size() || slotQueues[at].empty()) return 0;
  const void* now = typeIn(*this, slot);
  std::deque<DeferredEvent> replay;
  if (before != now) replay.swap(slotQueues[at]);
  while (!replay.empty()) {
    DeferredEvent deferred = std::move(replay.front());
    replay.pop_front();
    IState* child = children[at];
    if (deferred.stateType == now || child == nullptr) {
      slotQueues[at].push_back(std::move(deferred));  // its deferring type holds the slot again
      continue;
    }
    result = child->handleEvent(deferred.event);
    if (result != 0) return result;
    const void* after = typeIn(*this, slot);
    if (after != now) {
      // Replaced once more: what was deferred meanwhile joins the replay.
      while (!slotQueues[at].empty()) {
        replay.push_back(std::move(slotQueues[at].front()));
        slotQueues[at].pop_front();
      }
      now = after;
    }
  }
  return 0;
}

void IStateMachine::subscribe(uint32_t mask, int32_t slot) {
  if (mask == 0) return;
  for (int32_t bit = 0; bit < kChannels; ++bit) {
    if ((mask & (uint32_t{1} << bit)) != 0) channelSlots[bit].insert(slot);
  }
}

void IStateMachine::unsubscribeLevel(uint32_t mask, int32_t slot) {
  if (mask == 0) return;
  for (int32_t bit = 0; bit < kChannels; ++bit) {
    if ((mask & (uint32_t{1} << bit)) != 0) channelSlots[bit].erase(slot);
  }
}

void IStateMachine::setHistory(int32_t slot, util::smartPtr<IHistory> record) {
  if (record.isNull() || slot < 0) return;
  if (historySlots.empty()) historySlots.resize(children.size());
  // A slot attached after the first record gets its entry now.
  if (static_cast<size_t>(slot) >= historySlots.size()) historySlots.resize(static_cast<size_t>(slot) + 1);
  HistorySlot& entry = historySlots[static_cast<size_t>(slot)];
  entry.lastType = record->stateType;
  entry.records[record->stateType] = std::move(record);
}

util::smartPtr<IHistory> IStateMachine::takeHistory(int32_t slot, const void* stateType) {
  if (slot < 0 || static_cast<size_t>(slot) >= historySlots.size()) return {};
  auto& records = historySlots[static_cast<size_t>(slot)].records;
  auto found = records.find(stateType);
  if (found == records.end()) return {};
  util::smartPtr<IHistory> record = std::move(found->second);
  records.erase(found);
  return record;
}

}  // namespace zqv::dfsm

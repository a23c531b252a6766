// The states of the typed hierarchical state machines. A composite state
// (IStateMachine) holds one active child per slot; a leaf holds none. The
// per-type behaviour (dispatch, exits, history, entry) is in state_base.h.
//
// States live in allocator blocks (IState is BlockAllocated; a composite,
// with its 32 inline channel sets, is larger than a block and takes the
// general heap through the same operators) and are destroyed only through
// exit or exitWithHistory, which take the whole subtree down leaves first.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "minigame/framework/dfsm/event.h"
#include "minigame/framework/util/block_allocator.h"
#include "util/ref_count.h"

namespace zqv::dfsm {

class IStateMachine;

class IState : public util::BlockAllocated {
 public:
  IState() = default;
  IState(const IState&) = delete;
  IState& operator=(const IState&) = delete;
  virtual ~IState() = default;

  // The dispatch's result: 0 this state (or its replacement at level 0) is
  // in place; n > 0 a transition destroyed the n nearest enclosing
  // composites of the state whose transition fired.
  virtual int32_t handleEvent(Event event) = 0;
  // Leave and destroy the state with its subtree; a history record is made
  // only when the type keeps history.
  virtual void exit(Event& event) = 0;
  // The same, always recording, with every child leaving the same way.
  virtual void exitWithHistory(Event& event) = 0;

  // Queues the event in the parent (dropped without one).
  void post(Event event);

  const void* type = nullptr;       // the state type's tag
  IStateMachine* parent = nullptr;  // not owned; null for the root
  int32_t slot = 0;                 // in the parent's children
  uint32_t channelMask = 0;         // bit i: listens to channel i + 1
};

// A remembered state: counted, on the general heap.
class IHistory : public util::refCounted<0> {
 public:
  // Rebuilds the remembered state in its slot of the parent.
  virtual void restore(IStateMachine* parent, Event& event) = 0;

  const void* stateType = nullptr;
  uint32_t channelMask = 0;
  int32_t slot = 0;
};

struct HistorySlot {
  const void* lastType = nullptr;                           // the type that last left a record here
  std::map<const void*, util::smartPtr<IHistory>> records;  // the latest per type
};

class IStateMachine : public IState {
 public:
  static constexpr int32_t kChannels = 32;

  // Frees the history store, the queue, the channel sets (last first), the
  // deferred queues and the child array; the children themselves stay.
  ~IStateMachine() override;

  // The chosen children, one delivery each. -1 when no child answered
  // nonzero, else the first nonzero answer less one. A channel outside 0 to
  // 32 reaches no child.
  int32_t dispatchToChildren(int32_t channel, Event& event);
  // Hands a copy to the child of the slot (nothing for an empty slot), then
  // replays the slot's deferred events when the child's type has changed.
  int32_t deliverToChild(Event& event, int32_t slot);

  void subscribe(uint32_t mask, int32_t slot);
  void unsubscribeLevel(uint32_t mask, int32_t slot);

  // Stores the record as the latest of its type in the slot.
  void setHistory(int32_t slot, util::smartPtr<IHistory> record);
  // Takes the record of that type out of the slot; null when there is none.
  util::smartPtr<IHistory> takeHistory(int32_t slot, const void* stateType);

  // Appends the child (built with this parent) in a new slot with its own
  // deferred queue, subscribes it to the mask and runs its entry.
  template <class S>
  void attachChild(S* child, Event& event, uint32_t mask);
  // Puts the child into the slot, growing the array; queues and
  // subscriptions are left alone.
  template <class S>
  void placeChild(S* child, int32_t slot) {
    reserveSlot(slot);
    children[static_cast<size_t>(slot)] = child;
    child->slot = slot;
  }

  // The composite's entry step of building its initial child (the machine
  // holder's start uses it on the root); nothing for a type without one.
  virtual void enterInitialChild(Event& event);

  // The deferred queue of a slot, grown to reach it.
  std::deque<DeferredEvent>& slotQueue(int32_t slot);
  // Grows the child array to hold the slot (new slots empty).
  void reserveSlot(int32_t slot);

  std::vector<IState*> children;                      // by slot; may hold empty slots
  std::vector<std::deque<DeferredEvent>> slotQueues;  // one per slot
  std::set<int32_t> channelSlots[kChannels];          // set c - 1: the slots on channel c
  std::deque<Event> queue;                            // posted here, taken one per handleEvent
  std::vector<HistorySlot> historySlots;              // one per slot once the first record came
};

}  // namespace zqv::dfsm

// The per-type machinery of the state machines. A state type S derives from
// StateBase<S> (leaf) or StateMachineBase<S> (composite), forwards its
// (parent, slot) constructor and may declare:
//   static void defineTransitions();  its registerTransition calls, run once
//   void enter(Event&);               entry handler (also on a restore)
//   void leave(Event&);               a leaf's exit action
//   using InitialChild = I;           a composite's initial child, or
//   void addInitialChild(Event&);     a composite's own way of building it
// Entry behaviour (after the state sits in its slot): enter, then, for a
// composite, its initial child. A state resuming from history runs neither.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "minigame/framework/dfsm/event.h"
#include "minigame/framework/dfsm/state.h"
#include "minigame/framework/dfsm/state_table.h"
#include "minigame/framework/util/functor.h"

namespace zqv {
// The default extra base of the state classes.
struct __emptyclass {};
}  // namespace zqv

namespace zqv::dfsm {

namespace detail {

template <class S>
concept HasEnter = requires(S& state, Event& event) {
  state.enter(event);
};
template <class S>
concept HasLeave = requires(S& state, Event& event) {
  state.leave(event);
};

// The entry behaviour of a state placed in its slot.
template <class S>
void enterState(S* state, Event& event) {
  if constexpr (HasEnter<S>) state->enter(event);
  if constexpr (std::is_base_of_v<IStateMachine, S>) state->enterInitialChild(event);
}

template <class S>
void runEnterHandler(S* state, Event& event) {
  if constexpr (HasEnter<S>) state->enter(event);
}

// The route step below the root: a routed event takes the next level's slot
// from its route (-1 when there is none left).
inline void takeRouteSlot(Event& event) {
  if (event.slot < 0) return;
  if (event.route && !event.route->slots.empty()) {
    event.slot = event.route->slots.back();
    event.route->slots.pop_back();
  } else {
    event.slot = -1;
  }
}

}  // namespace detail

// The statics of state type S: its tag and its table.
template <class S, class Base>
class StateStub : public Base {
 public:
  static const void* tag() { return util::typeKeyOf<S>(); }

  // Makes S's table once and runs S's transition definition into it.
  static void initTable() {
    if (table != nullptr) return;
    table = new StateTable<S>();
    StateMachineManager::addDeleter(new StateMachineManager::TableDeleter<S>());
    S::defineTransitions();
  }
  // A type without transitions.
  static void defineTransitions() {}

  // Whether a new state of S entering on the event looks for its record.
  static bool resumesOn(const Event& event) {
    if (table == nullptr) return false;
    return event.type == table->historyEvent || table->historyEvent == eventTag<EventAny>();
  }
  static bool keepsHistory() { return table != nullptr && table->historyEvent != eventTag<EventLifecycle>(); }
  static bool defers(const void* eventType) { return table != nullptr && table->deferred.count(eventType) != 0; }

  // The deferral step: when S defers the event's type, parks a copy (slot
  // -1) in the parent's deferred queue of the slot.
  static bool deferEvent(IStateMachine* parent, IState* state, Event& event, int32_t slot) {
    if (parent == nullptr || !defers(event.type)) return false;
    event.slot = -1;
    parent->slotQueue(slot).push_back(DeferredEvent{state->type, event});
    return true;
  }

  // Offers the event to S's transitions of its type; the first taken wins.
  static int32_t offer(S* state, Event& event) {
    if (table == nullptr) return 0;
    // Indexes are read again after every call: an action may register.
    for (size_t e = 0; e < table->transitions.size(); ++e) {
      if (table->transitions[e].eventType != event.type) continue;
      for (size_t t = 0; t < table->transitions[e].transitions.size(); ++t) {
        const int32_t result = table->transitions[e].transitions[t]->fire(state, event);
        if (result >= 0) return result;
      }
    }
    return 0;
  }

  // process-wide: one table per state type, shared by all its machines.
  static inline StateTable<S>* table = nullptr;

 protected:
  void place(IStateMachine* parent, int32_t slot) {
    this->parent = parent;
    this->slot = slot;
    this->channelMask = 0;
    this->type = tag();
    initTable();
  }
};

template <class S, int Deep>
class History;

template <class S, class B = __emptyclass>
class StateBase : public StateStub<S, IState>, public B {
  using Stub = StateStub<S, IState>;

 public:
  StateBase(IStateMachine* parent, int32_t slot) { this->place(parent, slot); }

  int32_t handleEvent(Event event) override {
    detail::takeRouteSlot(event);
    if (Stub::deferEvent(this->parent, this, event, this->slot)) return 0;
    return Stub::offer(static_cast<S*>(this), event);
  }
  void exit(Event& event) override { leaveWith(event, false); }
  void exitWithHistory(Event& event) override { leaveWith(event, true); }

  // Makes S's record in the parent when S keeps history or always is set.
  void saveHistory(bool always);
  // On a new state: true when it resumed from a record (which is dropped).
  bool enterFromHistory(Event& event);

 private:
  void leaveWith(Event& event, bool always) {
    saveHistory(always);
    if constexpr (detail::HasLeave<S>) static_cast<S*>(this)->leave(event);
    delete this;
  }
};

template <class S, class B = __emptyclass>
class StateMachineBase : public StateStub<S, IStateMachine>, public B {
  using Stub = StateStub<S, IStateMachine>;

 public:
  StateMachineBase(IStateMachine* parent, int32_t slot) { this->place(parent, slot); }

  int32_t handleEvent(Event event) override;
  void exit(Event& event) override { leaveWith(event, Stub::keepsHistory(), false); }
  void exitWithHistory(Event& event) override { leaveWith(event, true, true); }

  void saveHistory(bool always);
  // On a new composite: takes its record, copies the mask, deferred queues
  // and history store, runs enter and rebuilds the remembered children.
  bool enterFromHistory(Event& event);
  // Builds the initial child in slot 0 (S's addInitialChild or InitialChild).
  void enterInitialChild(Event& event) override;

 private:
  void leaveWith(Event& event, bool childrenWithHistory, bool always) {
    // Empty slots are skipped; the size is read again at every step.
    for (size_t i = 0; i < this->children.size(); ++i) {
      IState* child = this->children[i];
      if (child == nullptr) continue;
      if (childrenWithHistory) {
        child->exitWithHistory(event);
      } else {
        child->exit(event);
      }
    }
    saveHistory(always);
    delete this;
  }
};

// The record of a leaf type: its tag, mask and slot.
template <class S>
class History<S, 0> : public IHistory {
 public:
  explicit History(const IState& state) {
    stateType = state.type;
    channelMask = state.channelMask;
    slot = state.slot;
  }
  void restore(IStateMachine* parent, Event& event) override;
};

// The record of a composite type, with copies of its deferred queues and of
// its history store (whose records it shares).
template <class S>
class History<S, 1> : public IHistory {
 public:
  explicit History(const IStateMachine& state) : slotQueues(state.slotQueues), historySlots(state.historySlots) {
    stateType = state.type;
    channelMask = state.channelMask;
    slot = state.slot;
  }
  void restore(IStateMachine* parent, Event& event) override;

  std::vector<std::deque<DeferredEvent>> slotQueues;
  std::vector<HistorySlot> historySlots;
};

namespace detail {

// Builds S in the parent's slot from a record: placed, mask subscribed,
// deep copies taken, entered (never an initial child), children rebuilt.
template <class S, class Record>
void restoreState(const Record& record, IStateMachine* parent, Event& event) {
  S* state = new S(parent, record.slot);
  parent->placeChild(state, record.slot);
  if (record.channelMask != 0) {
    state->channelMask = record.channelMask;
    parent->subscribe(record.channelMask, record.slot);
  }
  if constexpr (std::is_base_of_v<IStateMachine, S>) {
    state->slotQueues = record.slotQueues;
    state->historySlots = record.historySlots;
  }
  runEnterHandler(state, event);
  if constexpr (std::is_base_of_v<IStateMachine, S>) {
    for (size_t j = 0; j < state->historySlots.size(); ++j) {
      const auto slot = static_cast<int32_t>(j);
      util::smartPtr<IHistory> child = state->takeHistory(slot, state->historySlots[j].lastType);
      if (child) child->restore(state, event);  // no record: the slot stays empty
    }
  }
}

}  // namespace detail

template <class S>
void History<S, 0>::restore(IStateMachine* parent, Event& event) {
  detail::restoreState<S>(*this, parent, event);
}

template <class S>
void History<S, 1>::restore(IStateMachine* parent, Event& event) {
  detail::restoreState<S>(*this, parent, event);
}

// --- Leaf states ------------------------------------------------------------------

template <class S, class B>
void StateBase<S, B>::saveHistory(bool always) {
  if (!always && !Stub::keepsHistory()) return;
  if (this->parent == nullptr) return;  // a root has nowhere to record
  this->parent->setHistory(this->slot, util::smartPtr<IHistory>(new History<S, 0>(*this)));
}

template <class S, class B>
bool StateBase<S, B>::enterFromHistory(Event& event) {
  if (this->parent == nullptr || !Stub::resumesOn(event)) return false;
  return static_cast<bool>(this->parent->takeHistory(this->slot, Stub::tag()));
}

// --- Composite states ---------------------------------------------------------------

template <class S, class B>
int32_t StateMachineBase<S, B>::handleEvent(Event event) {
  if (this->parent != nullptr) {
    detail::takeRouteSlot(event);
    if (Stub::deferEvent(this->parent, this, event, this->slot)) return 0;
  }
  int32_t result = this->dispatchToChildren(event.channel, event);
  if (result >= 0) return result;  // a transition below destroyed this composite
  if (!this->queue.empty()) {
    Event queued = std::move(this->queue.front());
    this->queue.pop_front();
    result = this->dispatchToChildren(queued.channel, queued);
    if (result >= 0) return result;
  }
  return Stub::offer(static_cast<S*>(this), event);
}

template <class S, class B>
void StateMachineBase<S, B>::saveHistory(bool always) {
  if (!always && !Stub::keepsHistory()) return;
  if (this->parent == nullptr) return;
  this->parent->setHistory(this->slot, util::smartPtr<IHistory>(new History<S, 1>(*this)));
}

template <class S, class B>
bool StateMachineBase<S, B>::enterFromHistory(Event& event) {
  if (this->parent == nullptr || !Stub::resumesOn(event)) return false;
  util::smartPtr<IHistory> taken = this->parent->takeHistory(this->slot, Stub::tag());
  if (!taken) return false;
  const auto& record = static_cast<const History<S, 1>&>(*taken);
  this->channelMask = record.channelMask;
  this->slotQueues = record.slotQueues;
  this->historySlots = record.historySlots;
  detail::runEnterHandler(static_cast<S*>(this), event);
  for (size_t j = 0; j < this->historySlots.size(); ++j) {
    const auto slot = static_cast<int32_t>(j);
    util::smartPtr<IHistory> child = this->takeHistory(slot, this->historySlots[j].lastType);
    if (child) child->restore(this, event);
  }
  return true;
}

template <class S, class B>
void StateMachineBase<S, B>::enterInitialChild(Event& event) {
  if constexpr (requires(S & state, Event & entry) { state.addInitialChild(entry); }) {
    static_cast<S*>(this)->addInitialChild(event);
  } else if constexpr (requires { typename S::InitialChild; }) {
    using Child = typename S::InitialChild;
    auto* child = new Child(this, 0);
    this->slotQueues.emplace_back();
    this->children.push_back(child);
    child->slot = static_cast<int32_t>(this->children.size()) - 1;
    detail::enterState(child, event);
  }
}

// --- Attachment and transitions ---------------------------------------------------------

template <class S>
void IStateMachine::attachChild(S* child, Event& event, uint32_t mask) {
  slotQueues.emplace_back();
  children.push_back(child);
  const auto slot = static_cast<int32_t>(children.size()) - 1;
  child->slot = slot;
  if (mask != 0) {
    child->channelMask = mask;
    subscribe(mask, slot);
  }
  detail::enterState(child, event);
}

template <class S, class T>
int32_t Transition<S, T>::fire(S* state, Event& event) {
  if (guard != nullptr && !guard->call(state, event)) return -1;
  if (action != nullptr) action->call(state, event);
  if constexpr (std::is_same_v<T, None>) {
    return 0;
  } else {
    return switchState(state, event);
  }
}

template <class S, class T>
int32_t Transition<S, T>::switchState(S* state, Event& event) {
  IState* leaving = state;
  for (int32_t level = 0; level < this->levels && leaving != nullptr; ++level) leaving = leaving->parent;
  // The root (or a level above it) cannot be replaced: nothing happens.
  if (leaving == nullptr || leaving->parent == nullptr) return 0;
  IStateMachine* parent = leaving->parent;
  const int32_t slot = leaving->slot;
  const uint32_t oldMask = leaving->channelMask;
  leaving->exit(event);
  // Cleared first: should T's construction throw, the slot stays empty.
  parent->children[static_cast<size_t>(slot)] = nullptr;
  T* next = new T(parent, slot);
  parent->placeChild(next, slot);
  if (!next->enterFromHistory(event)) detail::enterState(next, event);
  if (next->channelMask != oldMask) {
    parent->unsubscribeLevel(oldMask, slot);
    parent->subscribe(next->channelMask, slot);
  }
  return this->levels;
}

// Adds a transition from S on E to T (or None): clones of the action and
// guard implementations (none for an empty functor), after S's earlier ones.
template <class S, class E, class T>
void registerTransition(util::Functor<void(S*, Event&)> action, util::Functor<bool(S*, Event&)> guard, int32_t levels) {
  if (S::table == nullptr) S::initTable();
  StateTable<S>& table = *S::table;
  const void* eventType = eventTag<E>();
  size_t entry = 0;
  while (entry < table.transitions.size() && table.transitions[entry].eventType != eventType) ++entry;
  if (entry == table.transitions.size()) table.transitions.push_back({eventType, {}});
  auto* transition = new Transition<S, T>(levels, action.impl != nullptr ? action.impl->clone() : nullptr,
                                          guard.impl != nullptr ? guard.impl->clone() : nullptr);
  table.transitions[entry].transitions.push_back(transition);
}

}  // namespace zqv::dfsm

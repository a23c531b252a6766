// Per state type: its table of transitions by event type, the event types
// it defers and its history event; the transition classes; and the manager
// of the tables' deleters, which the tables' owner runs at its end.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "minigame/framework/dfsm/event.h"
#include "minigame/framework/util/functor.h"

namespace zqv::dfsm {

// The target of an internal transition: runs its action, changes no state.
struct None {};

template <class S>
class ITransition {
 public:
  ITransition() = default;
  ITransition(const ITransition&) = delete;
  ITransition& operator=(const ITransition&) = delete;
  virtual ~ITransition() = default;

  // -1 not taken; 0 taken, the enclosing composites go on; n > 0 taken, the
  // n nearest enclosing composites are gone.
  virtual int32_t fire(S* state, Event& event) = 0;
};

template <class S, class T>
class TransitionBase : public ITransition<S> {
 public:
  explicit TransitionBase(int32_t levels) : levels(levels) {}

  int32_t levels;  // 0 replaces the source itself, n its n-th ancestor
};

template <class S, class T>
class Transition : public TransitionBase<S, T> {
 public:
  using Action = util::FunctorImpl<void(S*, Event&)>;
  using Guard = util::FunctorImpl<bool(S*, Event&)>;

  Transition(int32_t levels, Action* action, Guard* guard)
      : TransitionBase<S, T>(levels), action(action), guard(guard) {}
  // The guard first, then the action.
  ~Transition() override {
    delete guard;
    delete action;
  }

  int32_t fire(S* state, Event& event) override;
  // Leaves the state of the chosen level, builds T in its slot and enters
  // it (resuming from history where T's history event says so).
  int32_t switchState(S* state, Event& event);

  Action* action;  // owned; null for none
  Guard* guard;    // owned; null: always taken
};

template <class S>
struct StateTable {
  struct Entry {
    const void* eventType;
    std::vector<ITransition<S>*> transitions;  // owned, in registration order
  };

  ~StateTable() {
    for (Entry& entry : transitions) {
      for (ITransition<S>* transition : entry.transitions) delete transition;
    }
  }

  std::vector<Entry> transitions;                         // one per event type, in first-registration order
  std::set<const void*> deferred;                         // event types the state type holds back
  const void* historyEvent = eventTag<EventLifecycle>();  // EventLifecycle: keeps no history
};

// Keeps one deleter per created table. The owner of the machines (the game
// object) runs them at its end, while the block allocator holding the
// tables' functors still exists; a table made again later gets a new one.
class StateMachineManager {
 public:
  class IDeleter {
   public:
    virtual ~IDeleter() = default;
  };
  // Deletes S's table with its transitions and clears S's table pointer.
  template <class S>
  class TableDeleter : public IDeleter {
   public:
    ~TableDeleter() override {
      delete S::table;
      S::table = nullptr;
    }
  };

  // Appends a deleter, making the list first.
  static void addDeleter(IDeleter* deleter);
  // Deletes every deleter in order, then the list; harmless to run again.
  static void destroyDeleters();

  // Null until the first table is created; process-wide, as the tables are.
  static std::vector<IDeleter*>* deleters;
};

}  // namespace zqv::dfsm

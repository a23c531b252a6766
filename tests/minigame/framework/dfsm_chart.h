// A test chart for the state machines: every state writes "<state> <event>"
// into a shared log from its internal transitions, so a test reads the
// order in which an event met the states.
//
//   Root ── M ── A ── L0 (Go → L0b; Up1 → LZ one level up; Up2 → LZ two up)
//           │    └─── L1
//           └─── LB
// Deferral: D1 defers Hold and Hold2, D2 defers Hold, D3 defers nothing;
// Swap walks D1 → D2 → D3, Renew puts a new D1 in D1's place.
// History: Keeper (resumes on Back) ── Inner ── K0 (Next → K1); Keeper on
// Away → Other; Other on Back or Return → Keeper.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "minigame/framework/dfsm/state_base.h"
#include "minigame/framework/util/binder.h"

namespace dfsm_chart {

using namespace zqv::dfsm;

struct Ping {};
struct Go {};
struct Up1 {};
struct Up2 {};
struct Probe {};
struct Hold {};
struct Hold2 {};
struct Swap {};
struct Renew {};
struct Next {};
struct Away {};
struct Back {};
struct Return {};

inline std::string eventName(const void* type) {
  const std::pair<const void*, const char*> names[] = {
      {eventTag<Ping>(), "ping"},     {eventTag<Go>(), "go"},
      {eventTag<Up1>(), "up1"},       {eventTag<Up2>(), "up2"},
      {eventTag<Probe>(), "probe"},   {eventTag<Hold>(), "hold"},
      {eventTag<Hold2>(), "hold2"},   {eventTag<Swap>(), "swap"},
      {eventTag<Renew>(), "renew"},   {eventTag<Next>(), "next"},
      {eventTag<Away>(), "away"},     {eventTag<Back>(), "back"},
      {eventTag<Return>(), "return"}, {eventTag<EventLifecycle>(), "lifecycle"},
  };
  for (const auto& [tag, name] : names) {
    if (tag == type) return name;
  }
  return "?";
}

inline std::vector<std::string> g_log;
inline void note(const char* state, const char* what, const Event& event) {
  g_log.push_back(std::string(state) + " " + what + (what[0] != '\0' ? " " : "") + eventName(event.type));
}
// Where each leaf was built and how large it is, to find its block again.
inline std::vector<std::pair<void*, int32_t>> g_leafBlocks;

template <class S>
struct TestLeaf : StateBase<S> {
  TestLeaf(IStateMachine* parent, int32_t slot) : StateBase<S>(parent, slot) {
    g_leafBlocks.emplace_back(static_cast<void*>(this), static_cast<int32_t>(sizeof(S)));
  }
  void trace(Event& event) { note(S::kName, "", event); }
};

template <class S>
struct TestComposite : StateMachineBase<S> {
  TestComposite(IStateMachine* parent, int32_t slot) : StateMachineBase<S>(parent, slot) {}
  void trace(Event& event) { note(S::kName, "", event); }
};

// An internal transition on E whose action writes the state's trace.
template <class S, class E>
void traceOn() {
  using Action = zqv::util::Functor<void(S*, Event&)>;
  Action action(new zqv::util::FunctorHandler<Action, decltype(&S::trace)>(&S::trace));
  registerTransition<S, E, None>(action, {}, 0);
}
template <class S, class... E>
void traceAll() {
  (traceOn<S, E>(), ...);
}
template <class S, class E, class T>
void goTo(int32_t levels = 0) {
  registerTransition<S, E, T>({}, {}, levels);
}

#define CHART_STATE(Name, Kind)                 \
  struct Name : Kind<Name> {                    \
    using Kind::Kind;                           \
    static constexpr const char* kName = #Name; \
    static void defineTransitions();            \
  }

CHART_STATE(LZ, TestLeaf);
CHART_STATE(L0b, TestLeaf);
CHART_STATE(L0, TestLeaf);
CHART_STATE(L1, TestLeaf);
CHART_STATE(LB, TestLeaf);
CHART_STATE(A, TestComposite);
CHART_STATE(M, TestComposite);
CHART_STATE(Root, TestComposite);
CHART_STATE(D1, TestLeaf);
CHART_STATE(D2, TestLeaf);
CHART_STATE(D3, TestLeaf);
CHART_STATE(Box, TestComposite);
CHART_STATE(Other, TestLeaf);

#undef CHART_STATE

struct K0 : TestLeaf<K0> {
  using TestLeaf::TestLeaf;
  static constexpr const char* kName = "K0";
  static void defineTransitions();
  void enter(Event& event) { note(kName, "enter", event); }
  void leave(Event& event) { note(kName, "leave", event); }
};
struct K1 : TestLeaf<K1> {
  using TestLeaf::TestLeaf;
  static constexpr const char* kName = "K1";
  static void defineTransitions() { traceAll<K1, Ping>(); }
  void enter(Event& event) { note(kName, "enter", event); }
};
struct Inner : TestComposite<Inner> {
  using TestComposite::TestComposite;
  using InitialChild = K0;
  static constexpr const char* kName = "Inner";
  static void defineTransitions() { traceAll<Inner, Ping>(); }
};
struct Keeper : TestComposite<Keeper> {
  using TestComposite::TestComposite;
  using InitialChild = Inner;
  static constexpr const char* kName = "Keeper";
  static void defineTransitions() {
    traceAll<Keeper, Ping>();
    goTo<Keeper, Away, Other>();
    table->historyEvent = eventTag<Back>();
  }
  void enter(Event& event) { note(kName, "enter", event); }
};
// A root whose start builds the whole history branch.
struct HRoot : TestComposite<HRoot> {
  using TestComposite::TestComposite;
  using InitialChild = Keeper;
  static constexpr const char* kName = "HRoot";
};

inline void LZ::defineTransitions() { traceAll<LZ, Ping>(); }
inline void L0b::defineTransitions() { traceAll<L0b, Ping, Probe>(); }
inline void L0::defineTransitions() {
  traceAll<L0, Ping, Probe>();
  goTo<L0, Go, L0b>();
  goTo<L0, Up1, LZ>(1);
  goTo<L0, Up2, LZ>(2);
}
inline void L1::defineTransitions() { traceAll<L1, Ping, Go, Up1, Up2, Probe>(); }
inline void LB::defineTransitions() { traceAll<LB, Ping, Go, Up1, Up2, Probe>(); }
inline void A::defineTransitions() { traceAll<A, Ping, Go, Probe>(); }
inline void M::defineTransitions() { traceAll<M, Ping, Go, Up1>(); }
inline void Root::defineTransitions() { traceAll<Root, Ping, Go, Up1, Up2>(); }
inline void D1::defineTransitions() {
  traceAll<D1, Ping>();
  goTo<D1, Swap, D2>();
  goTo<D1, Renew, D1>();
  table->deferred.insert(eventTag<Hold>());
  table->deferred.insert(eventTag<Hold2>());
}
inline void D2::defineTransitions() {
  traceAll<D2, Hold2>();
  goTo<D2, Swap, D3>();
  table->deferred.insert(eventTag<Hold>());
}
inline void D3::defineTransitions() { traceAll<D3, Hold, Hold2>(); }
inline void Box::defineTransitions() {}
inline void Other::defineTransitions() {
  goTo<Other, Back, Keeper>();
  goTo<Other, Return, Keeper>();
}
inline void K0::defineTransitions() {
  traceAll<K0, Ping>();
  goTo<K0, Next, K1>();
}

// Sends an event of type E (channel 0, not routed) to a state.
template <class E>
int32_t send(IState* state, int32_t channel = 0) {
  return state->handleEvent(makeEvent<E>(channel));
}

}  // namespace dfsm_chart

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dfsm_chart.h"
#include "minigame/framework/dfsm/machine_holder.h"

namespace dfsm_test {

using namespace dfsm_chart;
using zqv::util::BlockAllocator;
using zqv::util::smartPtr;
using Log = std::vector<std::string>;

// Builds Root ── M ── (A ── (L0, L1), LB) by attachment, with the masks
// given for A's and LB's slots in M and L0's slot in A.
struct Chart : testing::Test {
  explicit Chart(uint32_t maskA = 0, uint32_t maskB = 0, uint32_t maskL0 = 0) {
    Event start = makeEvent<EventLifecycle>(0);
    root = new Root(nullptr, 0);
    m = new M(root, 0);
    root->attachChild(m, start, 0);
    a = new A(m, 0);
    m->attachChild(a, start, maskA);
    m->attachChild(new LB(m, 0), start, maskB);
    a->attachChild(new L0(a, 0), start, maskL0);
    a->attachChild(new L1(a, 0), start, 0);
    g_log.clear();
  }
  ~Chart() override {
    if (root != nullptr) {
      Event end = makeEvent<EventLifecycle>(0);
      root->exit(end);
    }
    g_log.clear();
  }

  Root* root = nullptr;
  M* m = nullptr;
  A* a = nullptr;
};

TEST_F(Chart, BroadcastReachesStatesInPostOrderWithEachQueueStepBeforeItsOwner) {
  a->children[0]->post(makeEvent<Probe>(0));
  EXPECT_EQ(send<Ping>(root), 0);
  EXPECT_EQ(g_log, (Log{"L0 ping", "L1 ping", "L0 probe", "L1 probe", "A ping", "LB ping", "M ping", "Root ping"}))
      << "the queued probe goes to A's children only, between them and A";
}

TEST_F(Chart, LevelZeroTransitionLetsTheOthersGoOn) {
  EXPECT_EQ(send<Go>(root), 0);
  EXPECT_EQ(g_log, (Log{"L1 go", "A go", "LB go", "M go", "Root go"}));
  EXPECT_EQ(a->children[0]->type, L0b::tag());
  EXPECT_EQ(a->children[0]->slot, 0);
  EXPECT_EQ(a->children[0]->parent, a);
}

TEST_F(Chart, HigherLevelTransitionsEndTheDestroyedCompositesWork) {
  EXPECT_EQ(send<Up1>(root), 0);
  EXPECT_EQ(g_log, (Log{"LB up1", "M up1", "Root up1"})) << "L1 and A are gone with the transition";
  EXPECT_EQ(m->children[0]->type, LZ::tag());

  g_log.clear();
  M* oldM = m;
  a = new A(oldM, 0);
  // Put a fresh A with L0 back, then go two levels up from L0.
  Event start = makeEvent<EventLifecycle>(0);
  oldM->children[0]->exit(start);
  oldM->children[0] = nullptr;
  oldM->placeChild(a, 0);
  a->attachChild(new L0(a, 0), start, 0);
  a->attachChild(new L1(a, 0), start, 0);
  EXPECT_EQ(send<Up2>(root), 0);
  EXPECT_EQ(g_log, (Log{"Root up2"})) << "M and A are gone; only the root goes on";
  EXPECT_EQ(root->children[0]->type, LZ::tag());
}

TEST_F(Chart, RoutedEventTakesTheRootsSlotThenTheRouteOneLevelAtATime) {
  smartPtr<EventRoute> route(new EventRoute());
  route->slots = {0, 1};  // M's choice (1: LB) on top, then LB's
  Event routed(eventTag<Ping>(), 0, route);
  routed.slot = 5;  // past the root's only child: the last one
  EXPECT_EQ(root->handleEvent(routed), 0);
  EXPECT_EQ(g_log, (Log{"LB ping", "M ping", "Root ping"}));
  EXPECT_TRUE(route->slots.empty()) << "every copy shares the route";

  // A composite without children delivers nothing and goes on.
  Event start = makeEvent<EventLifecycle>(0);
  auto* empty = new Box(nullptr, 0);
  Event alone(eventTag<Ping>(), 0);
  alone.slot = 0;
  EXPECT_EQ(empty->dispatchToChildren(0, alone), -1);
  empty->exit(start);
}

struct Channels : Chart {
  Channels() : Chart(0b01, 0b10, 0b100) {}
};

TEST_F(Channels, ChannelEventsReachOnlyTheirSubscribers) {
  EXPECT_EQ(m->channelSlots[0], (std::set<int32_t>{0}));
  EXPECT_EQ(m->channelSlots[1], (std::set<int32_t>{1}));
  EXPECT_EQ(a->channelSlots[2], (std::set<int32_t>{0}));
  EXPECT_EQ(send<Ping>(root, 0), 0);
  g_log.clear();
  // Root's child M has no mask: a channel event at the root reaches nobody
  // below it, and the root's own transitions still run.
  EXPECT_EQ(send<Ping>(root, 2), 0);
  EXPECT_EQ(g_log, (Log{"Root ping"}));
  g_log.clear();
  EXPECT_EQ(send<Ping>(m, 2), 0);
  EXPECT_EQ(g_log, (Log{"LB ping", "M ping"}));
  g_log.clear();
  for (int32_t outside : {-1, 33, 40}) EXPECT_EQ(send<Ping>(m, outside), 0);
  EXPECT_EQ(g_log, (Log{"M ping", "M ping", "M ping"})) << "no child, but the composite's own transitions";

  // A transition moves the slot's subscriptions to the new occupant's mask.
  EXPECT_EQ(send<Go>(a), 0);
  EXPECT_TRUE(a->channelSlots[2].empty());
  EXPECT_EQ(send<Up1>(a->children[1]), 0) << "L1 has only an internal transition";
  auto* l0 = new L0(a, 0);
  Event end = makeEvent<EventLifecycle>(0);
  a->children[0]->exit(end);
  a->placeChild(l0, 0);
  EXPECT_EQ(send<Up1>(m), 0);
  EXPECT_TRUE(m->channelSlots[0].empty()) << "LZ took A's slot with mask 0";
  EXPECT_EQ(m->channelSlots[1], (std::set<int32_t>{1}));
}

TEST(ChannelSets, SubscribeAndUnsubscribeByMask) {
  g_log.clear();  // only this test's lines
  auto* box = new Box(nullptr, 0);
  box->subscribe(0b101, 2);
  for (int32_t c = 0; c < 32; ++c) {
    EXPECT_EQ(box->channelSlots[c].count(2), (c == 0 || c == 2) ? 1u : 0u) << c;
  }
  box->subscribe(0b1, 2);
  EXPECT_EQ(box->channelSlots[0].size(), 1u);
  box->unsubscribeLevel(0b1, 2);
  EXPECT_TRUE(box->channelSlots[0].empty());
  EXPECT_EQ(box->channelSlots[2].size(), 1u);
  box->subscribe(0, 3);
  box->unsubscribeLevel(0, 2);
  EXPECT_EQ(box->channelSlots[2].size(), 1u);

  Event start = makeEvent<EventLifecycle>(0);
  g_log.clear();
  box->attachChild(new D3(box, 0), start, 0);
  box->attachChild(new D3(box, 0), start, 0);
  EXPECT_EQ(box->children[1]->slot, 1);
  EXPECT_EQ(box->slotQueues.size(), 2u);
  auto* placed = new D3(box, 0);
  box->placeChild(placed, 3);
  ASSERT_EQ(box->children.size(), 4u);
  EXPECT_EQ(box->children[2], nullptr);
  EXPECT_EQ(placed->slot, 3);
  EXPECT_EQ(box->slotQueues.size(), 2u) << "placing touches no queue";
  EXPECT_EQ(send<Hold>(box), 0) << "dispatch skips the gap";
  EXPECT_EQ(g_log, (Log{"D3 hold", "D3 hold", "D3 hold"}));
  g_log.clear();
  box->exit(start);
}

TEST_F(Chart, QueuedEventsGoOnePerPassToTheChildrenOnlyAndAreDroppedAfterOneOffer) {
  a->children[0]->post(makeEvent<Probe>(0));
  a->children[0]->post(makeEvent<Go>(0));
  ASSERT_EQ(a->queue.size(), 2u);
  send<Ping>(a);
  EXPECT_EQ(g_log, (Log{"L0 ping", "L1 ping", "L0 probe", "L1 probe", "A ping"}));
  EXPECT_EQ(a->queue.size(), 1u);
  g_log.clear();
  send<Ping>(a);
  EXPECT_EQ(g_log, (Log{"L0 ping", "L1 ping", "L1 go", "A ping"})) << "the queued go replaced L0, A's own go not run";
  EXPECT_TRUE(a->queue.empty());

  root->post(makeEvent<Ping>(0));
  EXPECT_TRUE(root->queue.empty()) << "posting on the root drops";
  m->post(makeEvent<Ping>(0));
  EXPECT_EQ(root->queue.size(), 1u);
}

TEST(Deferral, DeferredEventsWaitForAnotherTypeAndReplayOldestFirst) {
  g_log.clear();
  Event start = makeEvent<EventLifecycle>(0);
  auto* box = new Box(nullptr, 0);
  box->attachChild(new D1(box, 0), start, 0);
  send<Hold>(box);
  send<Hold2>(box);
  ASSERT_EQ(box->slotQueues[0].size(), 2u);
  EXPECT_EQ(box->slotQueues[0][0].stateType, D1::tag());
  EXPECT_EQ(box->slotQueues[0][0].event.slot, -1);
  send<Ping>(box);
  EXPECT_EQ(g_log, (Log{"D1 ping"}));
  EXPECT_EQ(box->slotQueues[0].size(), 2u) << "no replay while the type holds the slot";

  send<Renew>(box);
  EXPECT_EQ(box->slotQueues[0].size(), 2u) << "a new state of the deferring type keeps them held";

  g_log.clear();
  send<Swap>(box);
  EXPECT_EQ(g_log, (Log{"D2 hold2"})) << "hold deferred again by D2, hold2 handled";
  ASSERT_EQ(box->slotQueues[0].size(), 1u);
  EXPECT_EQ(box->slotQueues[0][0].stateType, D2::tag());

  g_log.clear();
  send<Swap>(box);
  EXPECT_EQ(g_log, (Log{"D3 hold"}));
  EXPECT_TRUE(box->slotQueues[0].empty());
  box->exit(start);
}

// A composite that defers Hold.
struct Shield : TestComposite<Shield> {
  using TestComposite::TestComposite;
  static constexpr const char* kName = "Shield";
  static void defineTransitions() { table->deferred.insert(eventTag<Hold>()); }
};

TEST(Deferral, ADeferringCompositeKeepsTheEventFromItsChildren) {
  g_log.clear();
  Event start = makeEvent<EventLifecycle>(0);
  auto* box = new Box(nullptr, 0);
  auto* shield = new Shield(box, 0);
  box->attachChild(shield, start, 0);
  shield->attachChild(new D3(shield, 0), start, 0);
  EXPECT_EQ(send<Hold>(box), 0);
  EXPECT_TRUE(g_log.empty());
  ASSERT_EQ(box->slotQueues[0].size(), 1u);
  EXPECT_EQ(box->slotQueues[0][0].stateType, Shield::tag());
  EXPECT_EQ(send<Hold2>(box), 0);
  EXPECT_EQ(g_log, (Log{"D3 hold2"}));

  // The same step as an operation of its own.
  Event held = makeEvent<Hold>(0);
  held.slot = 3;
  EXPECT_TRUE(Shield::deferEvent(box, shield, held, 0));
  EXPECT_EQ(held.slot, -1);
  EXPECT_FALSE(D3::deferEvent(box, shield, held, 0));
  EXPECT_EQ(box->slotQueues[0].size(), 2u);
  box->exit(start);
  g_log.clear();
}

TEST(Transitions, GuardsOrderAndInternalTransitions) {
  g_log.clear();
  Event start = makeEvent<EventLifecycle>(0);
  auto* box = new Box(nullptr, 0);
  box->attachChild(new D3(box, 0), start, 0);
  IState* before = box->children[0];
  EXPECT_EQ(send<Hold>(box), 0);
  EXPECT_EQ(box->children[0], before) << "an internal transition leaves the state in place";

  Event end = makeEvent<EventLifecycle>(0);
  (new L0(box, 0))->exit(end);
  const size_t registered = L0::table->transitions.size();
  auto* again = new L0(box, 0);
  EXPECT_EQ(L0::table->transitions.size(), registered) << "a type registers once";
  again->exit(end);
  box->exit(start);
}

// A type with three transitions on one event: a refusing guard, then two
// open ones. The first taken wins.
struct Guarded : TestLeaf<Guarded> {
  using TestLeaf::TestLeaf;
  static constexpr const char* kName = "Guarded";
  static bool refuse(Guarded*, Event&) { return false; }
  static void act(Guarded*, Event& event) { note(kName, "act", event); }
  static void defineTransitions() {
    using Guard = zqv::util::Functor<bool(Guarded*, Event&)>;
    using Action = zqv::util::Functor<void(Guarded*, Event&)>;
    const Guard no(new zqv::util::FunctorHandler<Guard, bool (*)(Guarded*, Event&)>(&refuse));
    const Action action(new zqv::util::FunctorHandler<Action, void (*)(Guarded*, Event&)>(&Guarded::act));
    registerTransition<Guarded, Go, LZ>(action, no, 0);
    registerTransition<Guarded, Go, L0b>({}, {}, 0);
    registerTransition<Guarded, Go, D3>({}, {}, 0);
  }
};

TEST(Transitions, FirstTakenWinsAndARefusalRunsNothing) {
  g_log.clear();
  Event start = makeEvent<EventLifecycle>(0);
  auto* box = new Box(nullptr, 0);
  box->attachChild(new Guarded(box, 0), start, 0);
  auto* guarded = static_cast<Guarded*>(box->children[0]);
  Event go = makeEvent<Go>(0);
  EXPECT_EQ(Guarded::table->transitions[0].transitions[0]->fire(guarded, go), -1);
  EXPECT_EQ(box->children[0], guarded);
  EXPECT_TRUE(g_log.empty()) << "neither the action nor an exit ran";
  EXPECT_EQ(send<Go>(box), 0);
  EXPECT_EQ(box->children[0]->type, L0b::tag());
  box->exit(start);
}

TEST(History, RecordsFollowTheExitForm) {
  Event start = makeEvent<EventLifecycle>(0);
  auto* box = new Box(nullptr, 0);
  auto leaveSlot0 = [&](bool withHistory) {
    IState* child = box->children[0];
    box->children[0] = nullptr;
    if (withHistory) {
      child->exitWithHistory(start);
    } else {
      child->exit(start);
    }
  };
  box->attachChild(new D3(box, 0), start, 0);
  EXPECT_TRUE(box->takeHistory(0, D3::tag()).isNull()) << "no store yet";
  leaveSlot0(false);
  EXPECT_TRUE(box->historySlots.empty()) << "a type without history records nothing on exit";
  box->placeChild(new D3(box, 0), 0);
  leaveSlot0(true);
  ASSERT_EQ(box->historySlots.size(), 1u);
  IHistory* first = box->historySlots[0].records[D3::tag()].get();
  box->placeChild(new D3(box, 0), 0);
  leaveSlot0(true);
  EXPECT_EQ(box->historySlots[0].records.size(), 1u);
  EXPECT_NE(box->historySlots[0].records[D3::tag()].get(), first) << "the later record replaced the earlier";
  box->placeChild(new D2(box, 0), 0);
  leaveSlot0(true);
  EXPECT_EQ(box->historySlots[0].records.size(), 2u);
  EXPECT_EQ(box->historySlots[0].lastType, D2::tag());

  // A slot attached after the first record gets its entry.
  box->attachChild(new D3(box, 0), start, 0);
  box->attachChild(new D3(box, 0), start, 0);
  IState* third = box->children[2];
  box->children[2] = nullptr;
  third->exitWithHistory(start);
  ASSERT_EQ(box->historySlots.size(), 3u);
  EXPECT_EQ(box->historySlots[2].lastType, D3::tag());

  EXPECT_FALSE(box->takeHistory(0, D3::tag()).isNull());
  EXPECT_TRUE(box->takeHistory(0, D3::tag()).isNull()) << "a taken record is gone";
  EXPECT_TRUE(box->takeHistory(7, D3::tag()).isNull());
  box->exit(start);
}

struct HistoryChart : testing::Test {
  HistoryChart() {
    g_log.clear();
    box = new Box(nullptr, 0);
    box->attachChild(new Keeper(box, 0), start, 0);
  }
  ~HistoryChart() override {
    box->exit(start);
    g_log.clear();
  }
  Keeper* keeper() const { return static_cast<Keeper*>(box->children[0]); }

  Event start = makeEvent<EventLifecycle>(0);
  Box* box = nullptr;
};

TEST_F(HistoryChart, DeepResumeRebuildsNestedChildrenWithTheirEntriesOnly) {
  EXPECT_EQ(g_log, (Log{"Keeper enter lifecycle", "K0 enter lifecycle"}));
  send<Next>(box);
  g_log.clear();
  send<Away>(box);
  EXPECT_TRUE(g_log.empty()) << "K1 has no exit action";
  EXPECT_EQ(box->children[0]->type, Other::tag());
  ASSERT_EQ(box->historySlots.size(), 1u);
  EXPECT_EQ(box->historySlots[0].lastType, Keeper::tag());

  send<Back>(box);
  EXPECT_EQ(g_log, (Log{"Keeper enter back", "K1 enter back"})) << "no initial child, no K0";
  ASSERT_EQ(box->children[0]->type, Keeper::tag());
  auto* inner = static_cast<Inner*>(keeper()->children.at(0));
  ASSERT_EQ(inner->type, Inner::tag());
  ASSERT_EQ(inner->children.size(), 1u);
  EXPECT_EQ(inner->children[0]->type, K1::tag());
  EXPECT_EQ(inner->children[0]->parent, inner);
  EXPECT_TRUE(box->historySlots[0].records.empty()) << "used records are gone";
  EXPECT_TRUE(keeper()->historySlots[0].records.empty());
  EXPECT_TRUE(inner->historySlots[0].records.empty());

  // Without a record, or on another event, the entry starts afresh.
  g_log.clear();
  send<Away>(box);
  send<Return>(box);
  EXPECT_EQ(g_log, (Log{"Keeper enter return", "K0 enter return"}));
}

TEST_F(HistoryChart, DeepRestoreLeavesASlotWithoutItsRecordEmpty) {
  send<Away>(box);
  // Take the inner record out of the Keeper's deep record.
  auto& keeperRecord = static_cast<History<Keeper, 1>&>(*box->historySlots[0].records[Keeper::tag()]);
  keeperRecord.historySlots[0].records.clear();
  g_log.clear();
  send<Back>(box);
  EXPECT_EQ(g_log, (Log{"Keeper enter back"}));
  EXPECT_TRUE(keeper()->children.empty());
}

struct FreeLists {
  // Whether the block is on its size class's free list.
  static bool isFree(void* block, int32_t size) {
    const auto* allocator = BlockAllocator::instance();
    for (auto* free = allocator->freeLists[BlockAllocator::sizeClassOf[size]]; free != nullptr; free = free->next) {
      if (free == block) return true;
    }
    return false;
  }
};

TEST(Holder, StartsOnceAndStopsWithLifecycle) {
  g_log.clear();
  g_leafBlocks.clear();
  {
    MachineHolder holder;
    auto* root = new HRoot(nullptr, 0);
    holder.hold(root);
    EXPECT_FALSE(holder.starter.empty());
    holder.start();
    EXPECT_TRUE(holder.starter.empty());
    holder.start();
    ASSERT_EQ(root->children.size(), 1u) << "the second start builds nothing";
    EXPECT_EQ(g_log, (Log{"Keeper enter lifecycle", "K0 enter lifecycle"}));
    g_log.clear();
    holder.hold(root);
    EXPECT_EQ(holder.machine, root) << "holding the same root again changes nothing";
    holder.stop();
    EXPECT_EQ(holder.machine, nullptr);
    EXPECT_EQ(g_log, (Log{"K0 leave lifecycle"}));
    holder.stop();  // nothing held: nothing
  }
  ASSERT_FALSE(g_leafBlocks.empty());
  for (const auto& [block, size] : g_leafBlocks) EXPECT_TRUE(FreeLists::isFree(block, size));

  // A new root stops the one held before; the destructor stops the last.
  g_log.clear();
  {
    MachineHolder holder;
    holder.hold(new HRoot(nullptr, 0));
    holder.start();
    holder.hold(new HRoot(nullptr, 0));
    EXPECT_EQ(g_log, (Log{"Keeper enter lifecycle", "K0 enter lifecycle", "K0 leave lifecycle"}));
    holder.start();
  }
  EXPECT_EQ(g_log.back(), "K0 leave lifecycle");
  EXPECT_EQ(g_log.size(), 6u);
}

// A type never built nor registered has no table.
struct NeverBuilt : TestLeaf<NeverBuilt> {
  using TestLeaf::TestLeaf;
  static constexpr const char* kName = "NeverBuilt";
};

// The death tests run in a fresh copy of the executable ("threadsafe"): a
// fork of this process after an earlier test started the log writer's
// threads would hang in its exit, waiting for threads the child lacks.
TEST(Teardown, DestroyDeletersClearsEveryTable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EQ(NeverBuilt::table, nullptr);
  EXPECT_EXIT(
      {
        {
          MachineHolder holder;
          holder.hold(new HRoot(nullptr, 0));
          holder.start();
        }
        const bool built = Keeper::table != nullptr && K0::table != nullptr && HRoot::table != nullptr;
        StateMachineManager::destroyDeleters();
        const bool cleared = Keeper::table == nullptr && K0::table == nullptr && HRoot::table == nullptr &&
                             Inner::table == nullptr && StateMachineManager::deleters == nullptr;
        std::exit(built && cleared ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Teardown, AProcessThatBuiltMachinesExitsClean) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MachineHolder* holder = new MachineHolder();
        holder->hold(new HRoot(nullptr, 0));
        holder->start();
        delete holder;
        std::exit(0);  // no game object: the tables stay until exit, reachable, never deleted
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace dfsm_test

// Queued figure states: requests, the one-at-a-time advance, the history.
#include "figures/state_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zqv;

namespace {

std::vector<std::string> Names(const std::deque<sStateEntry>& entries) {
  std::vector<std::string> names;
  for (const sStateEntry& entry : entries) names.push_back(entry.name);
  return names;
}

TEST(StateQueue, NewQueueEntersItsEmptyStateWithDurationOne) {
  cStateQueue queue;
  EXPECT_EQ(queue.entryStage, 1);
  EXPECT_EQ(queue.act_state.name, "");
  EXPECT_EQ(queue.act_state.timer, 0.0f);
  EXPECT_EQ(queue.act_state.duration, 1.0f);
  EXPECT_EQ(queue.changed, 0);
}

TEST(StateQueue, OneRequestedStateBecomesCurrentPerAdvance) {
  cStateQueue queue;
  queue.entryStage = 0;
  queue.Request("walk", 2.5f);
  queue.Request("walk", 0.0f);
  queue.Advance(0);
  EXPECT_EQ(queue.act_state.name, "walk");
  EXPECT_EQ(queue.act_state.timer, 2.5f);
  EXPECT_EQ(queue.act_state.duration, 2.5f);
  EXPECT_EQ(queue.entryStage, 1);
  EXPECT_EQ(queue.changed, 0);
  ASSERT_EQ(queue.pending.size(), 1u);
  // Without a new request the second one waits.
  queue.Advance(0);
  EXPECT_EQ(queue.pending.size(), 1u);
  queue.changed = 1;
  queue.Advance(0);
  EXPECT_EQ(queue.act_state.timer, 0.0f);
  EXPECT_EQ(queue.act_state.duration, 1.0f);
  // Asked with nothing pending: nothing happens and the flag stays.
  queue.changed = 1;
  queue.entryStage = 0;
  queue.Advance(0);
  EXPECT_EQ(queue.changed, 1);
  EXPECT_EQ(queue.entryStage, 0);
  // Enqueue alone does not ask.
  cStateQueue quiet;
  quiet.Enqueue("died", 1.0f);
  EXPECT_EQ(quiet.changed, 0);
  quiet.PopFront();
  EXPECT_TRUE(quiet.pending.empty());
}

TEST(StateQueue, RequestOnceSkipsTheCurrentAndPendingNames) {
  cStateQueue queue;
  queue.act_state.name = "damage";
  queue.RequestOnce("damage", 0.0f, true);
  EXPECT_TRUE(queue.pending.empty());
  EXPECT_EQ(queue.changed, 0);
  queue.Enqueue("freeze", 0.0f);
  queue.RequestOnce("freeze", 0.0f, true);
  EXPECT_EQ(queue.pending.size(), 1u);
  EXPECT_EQ(queue.changed, 0);
  queue.RequestOnce("walk", 0.0f, true);
  EXPECT_EQ(queue.changed, 1);
  EXPECT_EQ(queue.pending.back().keep, 1);
}

TEST(StateQueue, KeptStatesGoIntoAHistoryOfFive) {
  cStateQueue queue;
  queue.act_state.name = "s0";
  for (int i = 1; i <= 6; ++i) {
    queue.RequestOnce("s" + std::to_string(i), 0.0f, true);
    queue.Advance(0);
  }
  EXPECT_EQ(Names(queue.history), (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5"}));
  EXPECT_EQ(queue.act_state.name, "s6");
  // An entry without the keep flag leaves the history alone.
  queue.Request("s7", 0.0f);
  queue.Advance(0);
  EXPECT_EQ(queue.history.size(), 5u);
}

TEST(StateQueue, ReturnSkipsTheNamedStatesWithTimerZero) {
  cStateQueue queue;
  for (const char* name : {"walk", "damage", "damage"}) queue.history.push_back(sStateEntry{name, 3.0f, 3.0f, 1, 1});
  queue.ReturnToPrevious("damage", "idle");
  EXPECT_TRUE(queue.history.empty());
  ASSERT_EQ(Names(queue.pending), std::vector<std::string>{"walk"});
  EXPECT_EQ(queue.changed, 1);
  queue.Advance(0);
  EXPECT_EQ(queue.act_state.timer, 0.0f);
  EXPECT_EQ(queue.act_state.duration, 1.0f);
  EXPECT_EQ(queue.act_state.finished, 0);
  EXPECT_EQ(queue.act_state.keep, 0);

  cStateQueue only;
  only.history.push_back(sStateEntry{"damage", 0, 1, 0, 0});
  only.history.push_back(sStateEntry{"damage", 0, 1, 0, 0});
  only.ReturnToPrevious("damage", "walk");
  EXPECT_TRUE(only.history.empty());
  EXPECT_EQ(Names(only.pending), std::vector<std::string>{"walk"});

  cStateQueue empty;
  empty.ReturnToPrevious("damage", "walk");
  EXPECT_TRUE(empty.pending.empty());
  EXPECT_EQ(empty.changed, 0);
}

TEST(StateQueue, ClearKeepsTheCurrentState) {
  cStateQueue queue;
  queue.act_state.name = "fight";
  queue.Request("walk", 0.0f);
  queue.history.push_back(sStateEntry{"idle", 0, 1, 0, 0});
  queue.Clear();
  EXPECT_TRUE(queue.pending.empty());
  EXPECT_TRUE(queue.history.empty());
  EXPECT_EQ(queue.act_state.name, "fight");
}

}  // namespace

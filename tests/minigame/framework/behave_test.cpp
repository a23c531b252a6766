#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "minigame/framework/behave/actions.h"
#include "minigame/framework/behave/behavior.h"
#include "minigame/framework/util/binder.h"

namespace behave_test {

using namespace zqv::behave;
using zqv::util::Functor;

constexpr double kStep = 1.0 / 60.0;  // the step the untimed trees are ticked for

// A leaf that answers a script of results (the last one repeats) and writes
// "<name>" per tick and "abort <name>" per abort into a shared log.
struct Leaf : Behavior {
  Leaf(std::string name, std::vector<Status> script, std::vector<std::string>* log)
      : name(std::move(name)), script(std::move(script)), log(log) {
    ++alive;
  }
  ~Leaf() override {
    --alive;
    ++deleted;
  }
  Status tick(double) override {
    log->push_back(name);
    Status s = script[std::min(ticks, script.size() - 1)];
    ++ticks;
    if (onTick) onTick();
    return s;
  }
  void abort() override { log->push_back("abort " + name); }

  std::string name;
  std::vector<Status> script;
  std::vector<std::string>* log;
  size_t ticks = 0;
  std::function<void()> onTick;
  static inline int alive = 0;
  static inline int deleted = 0;
};

using Log = std::vector<std::string>;

struct TreeCase {
  const char* what;
  std::function<Behavior*(Log*)> build;
  std::vector<Status> results;  // one per tick
  Log log;                      // every tick and abort over all ticks
};

Status S = Success, F = Failure, R = Running, I = Invalid;

template <class C>
C* withLeaves(C* node, std::vector<Leaf*> leaves) {
  for (Leaf* leaf : leaves) node->add(leaf);
  return node;
}

TEST(BehaviourTree, NodesTickAsTheirRulesSay) {
  const std::vector<TreeCase> cases = {
      {"empty sequence", [](Log*) { return new Sequence(); }, {S, S}, {}},
      {"empty selector", [](Log*) { return new Selector(); }, {S, S}, {}},
      {"empty concurrent", [](Log*) { return new Concurrent(); }, {S, S}, {}},
      {"sequence resumes the child that ran",
       [](Log* log) {
         return withLeaves(new Sequence(), {new Leaf("a", {S}, log), new Leaf("b", {R, S, R}, log)});
       },
       {R, S, R},
       {"a", "b", "b", "a", "b"}},
      {"sequence ends at a failure and restarts",
       [](Log* log) {
         return withLeaves(new Sequence(), {new Leaf("a", {F, S}, log), new Leaf("b", {S}, log)});
       },
       {F, S},
       {"a", "a", "b"}},
      {"sequence returns and resumes an invalid child",
       [](Log* log) {
         return withLeaves(new Sequence(), {new Leaf("a", {S}, log), new Leaf("b", {I, S}, log)});
       },
       {I, S},
       {"a", "b", "b"}},
      {"selector returns and resumes an invalid child",
       [](Log* log) {
         return withLeaves(new Selector(), {new Leaf("a", {F}, log), new Leaf("b", {I, S}, log)});
       },
       {I, S},
       {"a", "b", "b"}},
      {"selector whose last child fails is idle and starts at the first",
       [](Log* log) {
         return withLeaves(new Selector(), {new Leaf("a", {F}, log), new Leaf("b", {F}, log)});
       },
       {F, F},
       {"a", "b", "a", "b"}},
      {"concurrent policy 1 fails at once and aborts the running child",
       [](Log* log) {
         return withLeaves(new Concurrent(1), {new Leaf("a", {R}, log), new Leaf("b", {F}, log)});
       },
       {F},
       {"a", "b", "abort a"}},
      {"concurrent policy 2: a failure before the success is the result",
       [](Log* log) {
         return withLeaves(new Concurrent(2), {new Leaf("a", {F}, log), new Leaf("b", {S}, log)});
       },
       {F},
       {"a", "b"}},
      {"concurrent policy 2: a success alone succeeds and aborts the rest",
       [](Log* log) {
         return withLeaves(new Concurrent(2), {new Leaf("a", {S}, log), new Leaf("b", {R}, log)});
       },
       {S},
       {"a", "abort b"}},
      {"concurrent policy 0 ticks only unfinished children",
       [](Log* log) {
         return withLeaves(new Concurrent(0), {new Leaf("a", {S}, log), new Leaf("b", {R, R, F}, log)});
       },
       {R, R, F},
       {"a", "b", "b", "b"}},
      {"concurrent policy 0: an invalid child makes the cycle invalid",
       [](Log* log) {
         return withLeaves(new Concurrent(0), {new Leaf("a", {I}, log), new Leaf("b", {F}, log)});
       },
       {I},
       {"a", "b"}},
      {"concurrent starts a new cycle after finishing",
       [](Log* log) { return withLeaves(new Concurrent(0), {new Leaf("a", {S}, log)}); },
       {S, S},
       {"a", "a"}},
      {"loop 3 ticks its child twice",
       [](Log* log) { return new Loop(new Leaf("a", {F}, log), 3); },
       {R, R, S, R},
       {"a", "a", "a"}},
      {"loop -1 runs for ever",
       [](Log* log) { return new Loop(new Leaf("a", {S}, log), -1); },
       {R, R, R, R},
       {"a", "a", "a", "a"}},
      {"loop 1 never ticks its child", [](Log* log) { return new Loop(new Leaf("a", {S}, log), 1); }, {S, S}, {}},
      {"not swaps success and failure",
       [](Log* log) {
         return new NotStatus(new Leaf("a", {S, F, R, I, static_cast<Status>(7)}, log));
       },
       {F, S, R, I, static_cast<Status>(7)},
       {"a", "a", "a", "a", "a"}},
      {"until success over failure is running",
       [](Log* log) {
         return new UntilStatus(new Leaf("a", {F, S}, log), Success);
       },
       {R, S},
       {"a", "a"}},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    Behavior* root = c.build(&log);
    std::vector<Status> results;
    for (size_t k = 0; k < c.results.size(); ++k) results.push_back(root->tick(kStep));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(log, c.log);
    delete root;
  }
  EXPECT_EQ(Leaf::alive, 0);
}

TEST(BehaviourTree, CompositesStayIdleAndAbortAsTheyShould) {
  Log log;
  Sequence sequence;
  EXPECT_TRUE(sequence.idle());
  sequence.add(new Leaf("a", {R}, &log));
  EXPECT_TRUE(sequence.idle()) << "adding to an idle node keeps it idle";
  EXPECT_EQ(sequence.tick(kStep), Running);
  EXPECT_EQ(sequence.current, 0);
  sequence.add(new Leaf("b", {S}, &log));
  EXPECT_EQ(sequence.current, 0) << "a node in progress keeps its place";
  sequence.abort();
  EXPECT_TRUE(sequence.idle());
  sequence.abort();  // idle: nothing
  EXPECT_EQ(log, (Log{"a", "abort a"}));

  Concurrent concurrent(0);
  concurrent.add(new Leaf("x", {S}, &log));
  concurrent.add(new Leaf("y", {R}, &log));
  EXPECT_TRUE(concurrent.idle());
  log.clear();
  EXPECT_EQ(concurrent.tick(kStep), Running);
  EXPECT_EQ(concurrent.childStatus(0), Success);
  concurrent.abort();
  EXPECT_EQ(log, (Log{"x", "y", "abort y"}));
  EXPECT_TRUE(concurrent.idle());
  EXPECT_EQ(concurrent.childStatus(0), Success) << "abort leaves the recorded statuses";
}

TEST(BehaviourTree, ChildIndexOutsideTheChildrenThrowsTheVectorText) {
  Log log;
  Sequence sequence;
  sequence.add(new Leaf("a", {S}, &log));
  Concurrent concurrent;
  concurrent.add(new Leaf("b", {S}, &log));
  const std::vector<std::function<void()>> calls = {
      [&] { (void)sequence.child(1); },
      [&] { (void)sequence.child(-1); },
      [&] { (void)static_cast<const Sequence&>(sequence).child(5); },
      [&] { (void)concurrent.child(1); },
      [&] { (void)concurrent.childStatus(1); },
      [&] { (void)concurrent.childStatus(-1); },
  };
  for (size_t k = 0; k < calls.size(); ++k) {
    try {
      calls[k]();
      ADD_FAILURE() << "call " << k << " did not throw";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "invalid vector<T> subscript") << "call " << k;
    }
  }
  EXPECT_EQ(sequence.child(0), sequence.children[0]);
  EXPECT_EQ(concurrent.child(0).node, concurrent.children[0].node);
}

TEST(BehaviourTree, ChildRemovedInsideItsOwnTickKeepsTheOthersStatuses) {
  Log log;
  Concurrent node(0);
  auto* a = new Leaf("a", {S}, &log);
  auto* b = new Leaf("b", {F}, &log);
  auto* c = new Leaf("c", {R, S}, &log);
  auto* d = new Leaf("d", {R, R, S}, &log);
  for (Leaf* leaf : {a, b, c, d}) node.add(leaf);
  Behavior* removed = nullptr;
  c->onTick = [&] { removed = node.remove(2); };
  EXPECT_EQ(node.tick(kStep), Running);
  ASSERT_EQ(removed, c);
  c->onTick = nullptr;
  ASSERT_EQ(node.children.size(), 3u);
  EXPECT_EQ(node.childStatus(0), Success);
  EXPECT_EQ(node.childStatus(1), Failure);
  EXPECT_EQ(node.childStatus(2), Running) << "d, ticked after the removal, keeps its own result";
  EXPECT_EQ(log, (Log{"a", "b", "c", "d"}));
  EXPECT_EQ(node.tick(kStep), Running);
  EXPECT_EQ(node.tick(kStep), Failure) << "b failed in the cycle";
  delete removed;

  // Removing a finished child before the cursor keeps the count right.
  Concurrent other(0);
  auto* first = new Leaf("1", {S}, &log);
  auto* second = new Leaf("2", {R, S}, &log);
  other.add(first);
  other.add(second);
  second->onTick = [&] { delete other.remove(0); };
  EXPECT_EQ(other.tick(kStep), Running);
  second->onTick = nullptr;
  EXPECT_EQ(other.childStatus(0), Running);
  EXPECT_EQ(other.tick(kStep), Success);

  // Removing from an idle node leaves it idle.
  Concurrent idle;
  idle.add(new Leaf("i", {S}, &log));
  idle.add(new Leaf("j", {S}, &log));
  delete idle.remove(0);
  EXPECT_TRUE(idle.idle());
}

TEST(BehaviourTree, TimedCommandCountsTheStepsItIsTickedFor) {
  int calls = 0;
  struct Counter {
    void hit() { ++*calls; }
    int* calls;
  } counter{&calls};
  TimedCommand node(1.0, zqv::util::bindAll(&Counter::hit, &counter));
  EXPECT_EQ(node.tick(0.25), Running);
  EXPECT_EQ(node.tick(0.25), Running);
  EXPECT_EQ(node.tick(0.25), Running);
  EXPECT_EQ(node.tick(0.25), Success);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(node.elapsed, 0.0);
  node.tick(0.25);
  node.tick(0.25);
  node.abort();
  EXPECT_EQ(node.tick(0.25), Running);
  EXPECT_EQ(node.tick(0.25), Running);
  EXPECT_EQ(node.tick(0.25), Running) << "the accumulation restarted at the abort";
  EXPECT_EQ(node.tick(0.25), Success);
  EXPECT_EQ(calls, 2);

  TimedCommand silent(0.5);
  EXPECT_EQ(silent.command, nullptr);
}

TEST(BehaviourTree, ActionsAndCommandsCallTheirFunctors) {
  Log log;
  struct Game {
    Status act() {
      ++acts;
      return acts < 2 ? Running : Success;
    }
    void done() { ++dones; }
    int acts = 0;
    int dones = 0;
  } game;
  Functor<Status()> action = zqv::util::bindAll(&Game::act, &game);
  Functor<void()> done = zqv::util::bindAll(&Game::done, &game);
  CommandAppender node(new ActionFunctor(action), done);
  EXPECT_EQ(node.tick(kStep), Running);
  EXPECT_EQ(game.dones, 0);
  EXPECT_EQ(node.tick(kStep), Success);
  EXPECT_EQ(game.dones, 1);
  EXPECT_NE(node.command, done.impl) << "the node keeps a clone";

  CommandAppender bare(new Leaf("a", {F}, &log), Functor<void()>());
  EXPECT_EQ(bare.command, nullptr);
  EXPECT_EQ(bare.tick(kStep), Failure);
}

TEST(BehaviourTree, DeletingARootDeletesEveryNodeOnce) {
  Log log;
  Leaf::deleted = 0;
  auto* sequence = new Sequence();
  sequence->add(new Leaf("a", {S}, &log));
  sequence->add(new NotStatus(new Leaf("b", {S}, &log)));
  auto* selector = new Selector();
  selector->add(new Loop(new Leaf("c", {S}, &log), 2));
  selector->add(new UntilStatus(new Leaf("d", {S}, &log), Success));
  auto* root = new Concurrent(0);
  root->add(sequence);
  root->add(selector);
  root->add(new CommandAppender(new Leaf("e", {S}, &log), Functor<void()>()));
  root->add(new ActionFunctor(Functor<Status()>()));
  root->add(new TimedCommand(1.0));
  root->tick(kStep);
  delete root;
  EXPECT_EQ(Leaf::deleted, 5);
  EXPECT_EQ(Leaf::alive, 0);
}

}  // namespace behave_test

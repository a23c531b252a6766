#include "gfx/resource_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gfx/manager_collect.h"
#include "support/log_capture.h"

using namespace zqv;

namespace {

enum TEST_MEM_TYPE : int32_t {};

class cTestEntry : public cManagerEx<TEST_MEM_TYPE, cTestEntry> {
 public:
  explicit cTestEntry(std::atomic<int>* deleted) : m_deleted(deleted) {}
  ~cTestEntry() override { ++*m_deleted; }

 private:
  std::atomic<int>* m_deleted;
};

// A manager whose loads run the given function and succeed when it says so.
class cTestManager : public cManagerThreadSafe<cTestEntry> {
 public:
  explicit cTestManager(std::atomic<int>* deleted, int32_t collectOrder = COLLECT_NONE)
      : cManagerThreadSafe<cTestEntry>(collectOrder), m_deleted(deleted) {}

  cTestEntry* Get(
      const std::string& name, int32_t kind, const std::function<bool()>& load = [] { return true; },
      bool replace = false) {
    cTestEntry* entry = nullptr;
    if (!BeginLoad(name, entry, kind, [replace](cTestEntry*) { return replace; })) return entry;
    entry = new cTestEntry(m_deleted);
    bool loaded = load();
    FinishLoad("folder/", name, entry, kind, 7, !loaded);
    return entry;
  }

 private:
  std::atomic<int>* m_deleted;
};

std::string Line(LogLevel level, const char* tag, const std::string& text) {
  return cXDebug::BuildLine(level, tag, text.c_str());
}

void WaitFor(const std::atomic<bool>& flag) {
  while (!flag.load()) std::this_thread::yield();
}

// Thread A starts loading "table" and holds its load until thread B has
// asked for the same name (and, after a pause, is most likely waiting).
struct sRace {
  std::atomic<int> loads{0};
  std::atomic<bool> firstLoading{false};
  std::atomic<bool> secondAsking{false};
  std::atomic<bool> firstDone{false};
  std::atomic<bool> secondSawFirstDone{false};
  cTestEntry* first = nullptr;
  cTestEntry* second = nullptr;

  void Run(cTestManager& manager, bool firstSucceeds) {
    std::thread a([&] {
      first = manager.Get("table", MANAGER_STATIC, [&] {
        ++loads;
        firstLoading = true;
        WaitFor(secondAsking);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        firstDone = true;
        return firstSucceeds;
      });
    });
    WaitFor(firstLoading);
    std::thread b([&] {
      secondAsking = true;
      second = manager.Get("table", MANAGER_STATIC, [&] {
        ++loads;
        secondSawFirstDone = firstDone.load();
        return true;
      });
      if (firstSucceeds) secondSawFirstDone = firstDone.load();
    });
    a.join();
    b.join();
  }
};

TEST(ManagerLoad, SecondThreadWaitsForTheLoadAndReusesIt) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  sRace race;
  race.Run(manager, true);

  EXPECT_EQ(race.loads, 1);
  ASSERT_NE(race.first, nullptr);
  EXPECT_EQ(race.first, race.second);
  EXPECT_TRUE(race.secondSawFirstDone) << "the second request returned before the load finished";
  EXPECT_EQ(manager.Search("table"), race.first);
  EXPECT_EQ(LogCapture::Count(log.Take(), "Already loaded [table], skipped..."), 1u);
}

TEST(ManagerLoad, FailedLoadHandsTheLoadToTheWaiter) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  sRace race;
  race.Run(manager, false);

  EXPECT_EQ(race.loads, 2);
  EXPECT_EQ(race.first, nullptr);
  ASSERT_NE(race.second, nullptr);
  EXPECT_TRUE(race.secondSawFirstDone) << "the waiter loaded before the first load had failed";
  EXPECT_EQ(manager.Search("table"), race.second);
  manager.GC();
  EXPECT_EQ(deleted, 1) << "the failed object is deleted by the next GC";
  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "Failed table"), 1u);
  EXPECT_EQ(LogCapture::Count(text, "Already loaded"), 0u);
}

TEST(ManagerLoad, ManyThreadsLoadEveryNameOnce) {
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  constexpr int kNames = 64;
  constexpr int kThreads = 8;
  std::vector<std::atomic<int>> loads(kNames);
  std::vector<std::vector<cTestEntry*>> seen(kThreads, std::vector<cTestEntry*>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kNames; ++i) {
          int n = (i * 7 + t * 13) % kNames;
          cTestEntry* entry = manager.Get("name" + std::to_string(n), t % 2 ? MANAGER_STATIC : MANAGER_DYNAMIC, [&] {
            ++loads[n];
            return true;
          });
          entry->RefAdd();
          entry->RefSub();
          if (round == 0) seen[t][n] = entry;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int n = 0; n < kNames; ++n) {
    EXPECT_EQ(loads[n], 1) << "name" << n;
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][n], seen[0][n]) << "name" << n;
  }
}

TEST(ManagerLoad, FailedLoadLeavesTheNameFree) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  EXPECT_EQ(manager.Get("x", MANAGER_STATIC, [] { return false; }), nullptr);
  cTestEntry* entry = manager.Get("x", MANAGER_STATIC);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetName(), "x");
  EXPECT_EQ(entry->GetFolder(), "folder/");
  EXPECT_EQ(entry->GetCreationValue(), 7);
  EXPECT_EQ(LogCapture::Count(log.Take(), Line(LOG_INFO, "cManagerThreadSafe", "Failed x")), 1u);
}

TEST(ManagerLoad, KindOnlyEverUpgradesToStatic) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  cTestEntry* dynamic = manager.Get("d", MANAGER_DYNAMIC);
  EXPECT_FALSE(dynamic->IsStatic());
  EXPECT_EQ(manager.Get("d", MANAGER_DYNAMIC), dynamic);
  EXPECT_FALSE(dynamic->IsStatic());
  EXPECT_EQ(manager.Get("d", MANAGER_STATIC), dynamic);
  EXPECT_TRUE(dynamic->IsStatic());
  dynamic->RefAdd();
  dynamic->RefSub();
  EXPECT_FALSE(dynamic->IsMarkedForClearUp()) << "now static: no longer collected with its last reference";

  cTestEntry* fixed = manager.Get("s", MANAGER_STATIC);
  EXPECT_EQ(manager.Get("s", MANAGER_DYNAMIC), fixed);
  EXPECT_TRUE(fixed->IsStatic());

  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_INFO, "cManagerThreadSafe", "Change type to static from dynamic [d]")),
            1u);
  EXPECT_EQ(LogCapture::Count(text, "Change type"), 1u);
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_WARNING, "cManagerThreadSafe", "Already loaded [d], skipped...")), 2u);
}

TEST(ManagerLoad, ReplacedEntryLivesUntilUnreferenced) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  cTestEntry* old = manager.Get("r", MANAGER_STATIC);
  old->RefAdd();
  cTestEntry* fresh = manager.Get(
      "r", MANAGER_STATIC, [] { return true; }, true);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(manager.Search("r"), fresh);
  manager.GC();
  EXPECT_EQ(deleted, 0);
  old->RefSub();
  manager.GC();
  EXPECT_EQ(deleted, 1);

  manager.ReCreate(fresh);
  EXPECT_EQ(manager.Search("r"), nullptr);
  cTestEntry* third = manager.Get("r", MANAGER_STATIC);
  EXPECT_NE(third, nullptr);
  manager.GC();
  EXPECT_EQ(deleted, 2) << "the entry taken out by ReCreate goes with the next GC";
  EXPECT_EQ(LogCapture::Count(log.Take(), "reCreate r"), 1u);
}

TEST(ManagerCollect, DynamicEntryGoesAfterItsLastReference) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  cTestEntry* entry = manager.Get("dyn", MANAGER_DYNAMIC);
  entry->RefAdd();
  entry->RefAdd();
  entry->RefSub();
  manager.GC();
  EXPECT_EQ(deleted, 0);
  EXPECT_FALSE(entry->IsMarkedForClearUp());
  entry->RefSub();
  EXPECT_TRUE(entry->IsMarkedForClearUp());
  manager.GC();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(LogCapture::Count(log.Take(), Line(LOG_INFO, "cManagerThreadSafe", "GC dyn")), 1u);
  EXPECT_EQ(manager.Search("dyn"), nullptr);
}

TEST(ManagerCollect, StaticEntryStaysUntilClearedUp) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  cTestEntry* entry = manager.Get("st", MANAGER_STATIC);
  entry->RefAdd();
  entry->RefSub();
  manager.GC();
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(manager.Search("st"), entry);

  manager.ClearUp(entry);
  entry->RefAdd();
  manager.GC();
  EXPECT_EQ(deleted, 0) << "a marked entry with references survives";
  entry->RefSub();
  manager.GC();
  EXPECT_EQ(deleted, 1);
  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_INFO, "cManagerThreadSafe", "ClearUp st")), 1u);
  EXPECT_EQ(LogCapture::Count(text, "GC st"), 1u);
}

TEST(ManagerCollect, RequestingAMarkedEntryUnmarksIt) {
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  cTestEntry* entry = manager.Get("m", MANAGER_STATIC);
  manager.ClearUpByName("m");
  EXPECT_TRUE(entry->IsMarkedForClearUp());
  EXPECT_EQ(manager.Get("m", MANAGER_STATIC), entry);
  EXPECT_FALSE(entry->IsMarkedForClearUp());
  manager.GC();
  EXPECT_EQ(deleted, 0);

  manager.Get("n", MANAGER_STATIC);
  manager.ClearUpAll();
  manager.GC();
  EXPECT_EQ(deleted, 2);
}

TEST(ManagerCollect, ContainsAnswersForTheVeryObjectUntilItIsCollected) {
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  cTestEntry* entry = manager.Get("c", MANAGER_STATIC);
  cTestEntry stranger(&deleted);
  EXPECT_TRUE(manager.Contains(entry));
  EXPECT_FALSE(manager.Contains(&stranger)) << "identity, not a name";
  EXPECT_FALSE(manager.Contains(nullptr));
  manager.ClearUp(entry);
  EXPECT_TRUE(manager.Contains(entry)) << "marked is still registered";
  manager.GC();
  EXPECT_FALSE(manager.Contains(entry)) << "collected";
}

TEST(ManagerCollect, RefSubBelowZeroLogsAndStaysAtZero) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  cTestEntry* fixed = manager.Get("s", MANAGER_STATIC);
  cTestEntry* dynamic = manager.Get("d", MANAGER_DYNAMIC);
  fixed->RefSub();
  dynamic->RefSub();
  EXPECT_EQ(fixed->GetRefCount(), 0);
  EXPECT_EQ(dynamic->GetRefCount(), 0);
  EXPECT_FALSE(fixed->IsMarkedForClearUp());
  EXPECT_TRUE(dynamic->IsMarkedForClearUp());
  fixed->RefAdd();
  EXPECT_EQ(fixed->GetRefCount(), 1) << "the count was not left negative";
  fixed->RefSub();
  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_FATAL, "cShaderEx", "RefSub [s]")), 1u);
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_FATAL, "cShaderEx", "RefSub [d]")), 1u);
}

TEST(ManagerCollect, SearchWarnsOnceAndClearUpIgnoresStrangers) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  EXPECT_EQ(manager.Search("missing"), nullptr);
  EXPECT_EQ(manager.Search("missing"), nullptr);
  manager.ClearUpByName("absent");
  manager.ClearUpByName("absent");
  EXPECT_EQ(manager.Lookup("quiet"), nullptr);
  cTestEntry stranger(&deleted);
  manager.ClearUp(&stranger);
  manager.ClearUp(nullptr);
  EXPECT_FALSE(stranger.IsMarkedForClearUp());
  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_WARNING, "cManagerThreadSafe", "Search failed [missing]")), 1u);
  EXPECT_EQ(LogCapture::Count(text, "Search failed [absent]"), 1u);
  EXPECT_EQ(LogCapture::Count(text, "ClearUp"), 0u) << text;
  EXPECT_EQ(LogCapture::Count(text, "[quiet]"), 0u) << "Lookup never warns";
}

TEST(ManagerSearch, PatternWalksTheRegistrationOrderAndWarnsOnce) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  // Enough names that the map's own order would differ from this one.
  const std::vector<std::string> names = {"table_z", "other", "table_a", "table_m", "table_b", "table_q", "x"};
  std::vector<cTestEntry*> entries;
  for (const std::string& name : names) entries.push_back(manager.Get(name, MANAGER_STATIC));

  std::vector<cTestEntry*> found;
  for (cTestEntry* at = manager.SearchNext("table_*", nullptr); at != nullptr; at = manager.SearchNext("table_*", at)) {
    found.push_back(at);
  }
  EXPECT_EQ(found, (std::vector<cTestEntry*>{entries[0], entries[2], entries[3], entries[4], entries[5]}));
  EXPECT_EQ(manager.SearchNext("table_?", entries[3]), entries[4]) << "continues after the given entry";
  EXPECT_EQ(manager.SearchNext("*", entries[6]), nullptr) << "nothing after the last";
  cTestEntry stranger(&deleted);
  EXPECT_EQ(manager.SearchNext("*", &stranger), nullptr) << "an entry the manager does not hold ends the walk";

  // A name registered anew goes to the end of the order.
  manager.ReCreate(entries[0]);
  cTestEntry* again = manager.Get("table_z", MANAGER_STATIC);
  EXPECT_EQ(manager.SearchNext("table_*", entries[5]), again);

  EXPECT_EQ(manager.SearchNext("lamp*", nullptr), nullptr);
  EXPECT_EQ(manager.SearchNext("lamp*", nullptr), nullptr);
  EXPECT_EQ(manager.Search("lamp*"), nullptr) << "Search shares the list of names already reported";
  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_WARNING, "cManagerThreadSafe", "Search failed [lamp*]")), 1u);
  EXPECT_EQ(LogCapture::Count(text, "Search failed [*]"), 0u) << "a search after a found entry never warns";
}

TEST(ManagerSearch, ContainsAsksByIdentity) {
  std::atomic<int> deleted{0};
  cTestManager manager(&deleted);
  cTestEntry* kept = manager.Get("kept", MANAGER_STATIC);
  cTestEntry* gone = manager.Get("gone", MANAGER_STATIC);
  cTestEntry stranger(&deleted);
  EXPECT_TRUE(manager.Contains(kept));
  EXPECT_FALSE(manager.Contains(&stranger));
  EXPECT_FALSE(manager.Contains(nullptr));
  manager.ClearUp(gone);
  manager.GC();
  EXPECT_FALSE(manager.Contains(gone)) << "a collected entry is asked about without being read";
  cTestEntry* fresh = manager.Get(
      "kept", MANAGER_STATIC, [] { return true; }, true);
  EXPECT_FALSE(manager.Contains(kept));
  EXPECT_TRUE(manager.Contains(fresh));
}

TEST(ManagerCollect, DestructionKeepsReferencedEntries) {
  LogCapture log;
  std::atomic<int> deleted{0};
  cTestEntry* held = nullptr;
  {
    cTestManager manager(&deleted);
    manager.Get("a", MANAGER_STATIC);
    held = manager.Get("b", MANAGER_DYNAMIC);
    held->RefAdd();
  }
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(held->GetRefCount(), 1);
  delete held;  // only a delete outside the managers reaches here with references left
  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "ClearUpAll a"), 1u);
  EXPECT_EQ(LogCapture::Count(text, "cTextureEx]RefSub [0x"), 1u);
}

TEST(ManagerCollect, FrameEndRunsCollectorsInOrder) {
  std::vector<int> calls;
  static std::vector<int>* record = nullptr;
  record = &calls;
  int textures = 5, models = 0, targets = 1;
  auto collect = [](void* manager) { record->push_back(*static_cast<int*>(manager)); };
  AddManagerCollector(COLLECT_TEXTURES, &textures, collect);
  AddManagerCollector(COLLECT_MODELS, &models, collect);
  AddManagerCollector(COLLECT_RENDERTARGETS, &targets, collect);
  CollectManagers();
  RemoveManagerCollector(&models);
  CollectManagers();
  RemoveManagerCollector(&textures);
  RemoveManagerCollector(&targets);
  CollectManagers();
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 5, 1, 5}));

  std::atomic<int> deleted{0};
  {
    cTestManager manager(&deleted, COLLECT_MODELS);
    cTestEntry* entry = manager.Get("x", MANAGER_DYNAMIC);
    entry->RefAdd();
    entry->RefSub();
    CollectManagers();
    EXPECT_EQ(deleted, 1) << "a manager with a collect order is collected at the frame end";
  }
  CollectManagers();  // the destroyed manager left the list
}

}  // namespace

// The play screen inside a screen controller beside a recording "loading"
// screen, with the parts the kinds of game and the results lean on
// (the in-game refresher, the display's ball scores, the local store)
// replaced by records.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "kernel/clock.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "play/pinball_table.h"
#include "support/recording_screen.h"
#include "table/table.h"
#include "table/table_rules.h"
#include "ui/dialog.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"

namespace zqv::testsupport {

class GameUnderTest : public c_pinballtable {
 public:
  explicit GameUnderTest(const char* name = "game") : c_pinballtable(name) {}

  struct sSettings {
    int32_t mode, simulation, players, balls;
    bool operator==(const sSettings&) const = default;
  };

  void RefreshUI(int32_t code) override {
    refreshed.push_back(code);
    if (code == 9 && variables != nullptr) {
      atNewGame.push_back({variables->Get("options_gamemod")->GetInt(), variables->Get("options_simulation")->GetInt(),
                           variables->Get("players_bar_radio")->GetInt(), variables->Get("options_ball")->GetInt()});
    }
    if (refresherRuns) c_pinballtable::RefreshUI(code);
  }
  void LoadTableObject(const std::string& id) override {
    table->tableId = id;
    loaded.push_back(id);
    // A real load's script starts its own counters.
    for (const char* name : {"eBall", "eBallNew", "missionSuccess", "missionPoint"}) variables->Get(name)->SetInt(0);
  }
  int OnGameKindMessage(const char* text) override {
    kindMessages.push_back(text);
    return c_pinballtable::OnGameKindMessage(text);
  }
  int OnEndOfGameMessage(const char* text) override {
    tail.push_back(text);
    return c_pinballtable::OnEndOfGameMessage(text);
  }
  int64_t GetResultBallScore(int32_t ball) override {
    if (scoresFromVariables) return variables->Get("test_score" + std::to_string(ball))->GetInt64();
    auto found = ballScores.find(ball);
    return found != ballScores.end() ? found->second : 0;
  }
  int64_t GetLocalBestScore() override { return localBest; }
  bool SubmitLocalScore(const std::string& board, int64_t score) override {
    submitted.push_back(board + "=" + std::to_string(score));
    return storesBest;
  }
  // The online parts the controls reach: the page's players given, the
  // rest recorded ("overlay:<page>:<user>", "tournament retry",
  // "clear:<board>").
  std::vector<uint64_t> GetLeaderboardPageUsers() override { return pageUsers; }
  void RetryTournamentUpload() override { online.push_back("tournament retry"); }
  void ClearLocalUploadFlag(const std::string& board) override { online.push_back("clear:" + board); }
  void OpenStoreOverlay(const char* page, uint64_t userId) override {
    online.push_back(std::string("overlay:") + page + ":" + std::to_string(userId));
    c_pinballtable::OpenStoreOverlay(page, userId);
  }
  void NudgeTable(const VECTOR3& force) override { nudges.push_back(force); }
  void GrantAchievement(const char* name) override { achievements.push_back(name); }
  // The codes queued so far, drained in order.
  std::vector<int32_t> Drain() {
    refreshed.clear();
    DrainUIRefreshQueue();
    return refreshed;
  }

  std::vector<int32_t> refreshed;
  bool refresherRuns = false;  // the codes also run, after being recorded
  std::vector<sSettings> atNewGame;
  std::vector<std::string> loaded;
  std::vector<std::string> tail;
  std::vector<std::string> kindMessages;  // what reached the kinds of game
  std::map<int32_t, int64_t> ballScores;
  bool scoresFromVariables = false;  // each player's own, from the script's state
  int64_t localBest = 0;
  bool storesBest = false;
  std::vector<std::string> submitted;
  std::vector<uint64_t> pageUsers;
  std::vector<std::string> online;
  std::vector<VECTOR3> nudges;
  std::vector<std::string> achievements;
};

struct GameScreenFixture : testing::Test {
  cXKernel* kernel = GetKernel();
  GameUnderTest* screen = nullptr;  // owned by the controller
  cDialog* root = nullptr;
  std::vector<std::string> loadingLog;

  void SetUp() override {
    GetMainThread();
    kernel->m_variableTable = new cVariableTable();
    kernel->m_clock = new cXClock();
    kernel->m_eventControl = new cXEventControl(kernel);
    screen = MakeScreen();
    kernel->m_eventControl->AddEntry(screen);
    kernel->m_eventControl->AddEntry(new RecordingScreen("loading", &loadingLog));
    screen->table->tableId = "t1";
    root = new cDialog("root");
    TopLevelDialogs().push_back(root);
  }
  void TearDown() override {
    delete kernel->m_eventControl;
    kernel->m_eventControl = nullptr;
    XThreadTask::RunQueued(true);
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    DialogEventQueue().clear();
    DialogMessageQueue().clear();
    GetTableCatalogueIds().familyVariants.clear();
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
  }
  // The screen under test (a fixture may script more of it).
  virtual GameUnderTest* MakeScreen() { return new GameUnderTest(); }
  cVariable* Var(const std::string& name) { return kernel->m_variableTable->Get(name); }
  template <class T = cDialog>
  T* Add(const std::string& name, bool visible = true) {
    return playtest::AddTestControl<T>(root, name, visible);
  }
  bool Shown(const char* name) {
    cDialogBase* control = FindDialog(name);
    return control != nullptr && control->IsVisible();
  }
};

}  // namespace zqv::testsupport

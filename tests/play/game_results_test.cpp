// The end of a game on the play screen: the turn test, the statistics added
// once, and the results window's rows, colours, ranks and leave button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "game_screen_fixture.h"
#include "kernel/thread_task.h"
#include "play/internal/game_modes.h"
#include "script/event_base.h"
#include "script/script_rewind.h"
#include "table/internal/replay.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_text.h"

using namespace zqv;
using namespace zqv::testsupport;

namespace {

using Rows = std::vector<std::string>;

std::string Cell(const char* pattern, int32_t row, int32_t column) {
  char name[64];
  std::snprintf(name, sizeof(name), pattern, row, column);
  return name;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

struct Results : GameScreenFixture {
  void SetUp() override {
    GameScreenFixture::SetUp();
    for (int32_t column = 1; column <= 4; ++column) {
      for (int32_t row = 1; row <= 12; ++row) {
        Add<cDialogText>(Cell("result_text%02d_player%02d", row, column));
        Add<cDialogText>(Cell("result_score%02d_player%02d", row, column));
        Add(Cell("result_border%02d_player%02d", row, column));
      }
    }
    auto* radio = Add<cDialogRadioPanel>("player_show_bar_radio");
    for (int32_t i = 1; i <= 4; ++i) {
      radio->AddLinkedEntry(Add<cDialogCheckbox>(Cell("player_show_%02d", i, 0), false));
    }
    for (const char* name : {"ingame_result_continue", "ingame_result_exit", "ingame_result_replay"}) {
      Add<cDialogButton>(name, false);
    }
    Add("result_buttons", false);
    Add("result_label", true);
    Add("ingame_result_window", false);
    Var("options_dmd_separator")->SetString(",");
  }
  std::string Label(int32_t row, int32_t column = 1) {
    return Narrow(static_cast<cDialogText*>(FindDialog(Cell("result_text%02d_player%02d", row, column)))->GetText());
  }
  std::string Value(int32_t row, int32_t column = 1) {
    return Narrow(static_cast<cDialogText*>(FindDialog(Cell("result_score%02d_player%02d", row, column)))->GetText());
  }
  // Red, green, blue and alpha of a row's border as "#rrggbbaa".
  std::string Border(int32_t row, int32_t column = 1) {
    const sDialogColor c = FindDialog(Cell("result_border%02d_player%02d", row, column))->GetColor();
    char text[16];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", static_cast<int>(c.r), static_cast<int>(c.g),
                  static_cast<int>(c.b), static_cast<int>(c.a));
    return text;
  }
  std::string RankLabel(int32_t column) {
    auto* box = static_cast<cDialogCheckbox*>(FindDialog(Cell("player_show_%02d", column, 0)));
    return Narrow(box->GetLabel()->GetText());
  }
  Rows Labels(int32_t column = 1) {
    Rows labels;
    for (int32_t row = 1; row <= 12 && !Label(row, column).empty(); ++row) labels.push_back(Label(row, column));
    return labels;
  }
};

TEST_F(Results, AOnePlayerThreeBallGameListsItsBallsInAlternatingColours) {
  screen->ballScores = {{1, 1000}, {2, 25000}, {3, 1234567}, {0, 1260567}};
  Var("eBall")->SetInt(3);
  screen->table->playerSums.SetBallDistance(0, 12345.0f);
  screen->table->playerSums.SetPlayTime(0, 125.5f);
  Var("missionSuccess")->SetInt(4);
  Var("LEADERBOARD_TYPE_UPLOAD")->SetString("board");

  EXPECT_EQ(screen->OnMessage("end_game"), 0);

  EXPECT_EQ(Labels(), Rows({"BALL 1", "BALL 2", "BALL 3", "TOTAL SCORE", "BALL DISTANCE", "CURRENT GAMEPLAY TIME",
                            "YOUR BEST SCORE", "GLOBAL BEST SCORE"}));
  EXPECT_EQ(Value(1), "1,000");
  EXPECT_EQ(Value(3), "1,234,567");
  EXPECT_EQ(Value(4), "1,260,567");
  EXPECT_EQ(Value(5), "123.45 Meter");
  EXPECT_EQ(Value(6), "2:05");
  EXPECT_EQ(Value(7), "0") << "no local store yet";
  EXPECT_EQ(Border(1), "#394264ff");
  EXPECT_EQ(Border(2), "#2f3652ff");
  EXPECT_EQ(Border(3), "#394264ff");
  EXPECT_EQ(Border(4), "#83c81bff");
  for (int32_t row = 9; row <= 12; ++row) {
    EXPECT_EQ(Label(row), "");
    EXPECT_EQ(Value(row), "");
    EXPECT_EQ(Border(row), "#00000000") << row;
  }
  EXPECT_EQ(RankLabel(1), "1st\nPLAYER 1");
  EXPECT_TRUE(Shown("player_show_01"));
  EXPECT_FALSE(Shown("player_show_02"));

  EXPECT_EQ(Var("MENU_BACK_BUTTON_RESULT")->GetString(), "ingame_result_continue");
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "ingame_result_continue") << "no new best";
  EXPECT_TRUE(Shown("result_buttons"));
  EXPECT_FALSE(Shown("result_label"));
  EXPECT_TRUE(Shown("ingame_result_window"));
  EXPECT_TRUE(Shown("ingame_result_continue"));
  EXPECT_EQ(screen->submitted, Rows({"board=1260567"}));
  EXPECT_EQ(Var("stat_added")->GetInt(), 1);
  EXPECT_EQ(Var("missionSuccess")->GetInt(), 0);
  EXPECT_EQ(Var("launchBall")->GetInt(), -1);
  EXPECT_EQ(Var("eNewGameDalay")->GetInt(), 1);
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>({0}));
}

// A message another thread sent runs on the main thread's queue, which the
// frame runs while its physics step is out: the end of the game is held
// until the frame has waited for the step, and later messages queue behind it.
TEST_F(Results, AQueuedEndOfGameIsHeldWhileThePhysicsStepIsOut) {
  sPhysicsStatus& status = screen->table->physicsHandover.Status();
  SetPhysicsStatus(status, [](EPHY_STATUS& value) { value = EPHY_STATUS_RUNNING; });
  std::thread([this] { screen->OnMessage("end_game"); }).join();
  XThreadTask::RunQueued(true);
  EXPECT_FALSE(Shown("ingame_result_window")) << "the game ended beside the step";

  SetPhysicsStatus(status, [](EPHY_STATUS& value) { value = EPHY_STATUS_FINISHED; });
  std::thread([this] { screen->OnMessage("end_game"); }).join();
  XThreadTask::RunQueued(true);
  EXPECT_FALSE(Shown("ingame_result_window")) << "a later message ran before the held one";

  screen->RunHeldMessages();
  EXPECT_TRUE(Shown("ingame_result_window"));
}

TEST_F(Results, AQueuedEndOfGameRunsAtOnceWithNoPhysicsStepOut) {
  std::thread([this] { screen->OnMessage("end_game"); }).join();
  EXPECT_FALSE(Shown("ingame_result_window")) << "queued for the main thread";
  XThreadTask::RunQueued(true);
  EXPECT_TRUE(Shown("ingame_result_window"));
}

TEST_F(Results, ANewPersonalBestHidesTheButtonsAndEmptiesTheBackButton) {
  screen->ballScores = {{0, 500}};
  Var("LEADERBOARD_TYPE_UPLOAD")->SetString("Demo Table - Classic");
  screen->localBest = 100;
  screen->storesBest = true;
  screen->OnMessage("end_game");
  EXPECT_EQ(screen->submitted, Rows({"Demo Table - Classic=500"}));
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "");
  EXPECT_EQ(Var("MENU_BACK_BUTTON_RESULT")->GetString(), "ingame_result_continue");
  EXPECT_FALSE(Shown("result_buttons"));
  EXPECT_TRUE(Shown("result_label"));

  // Not above the best: nothing submitted.
  screen->submitted.clear();
  screen->localBest = 500;
  screen->OnMessage("end_game");
  EXPECT_TRUE(screen->submitted.empty());
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "ingame_result_continue");
}

TEST_F(Results, TheExtraBallAndTheGameTimeBonusEndTheBallRows) {
  screen->ballScores = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  Var("eBall")->SetInt(5);
  Var("bonus_ball")->SetInt(1);
  screen->OnMessage("end_game");
  EXPECT_EQ(Labels(), Rows({"BALL 1", "BALL 2", "BALL 3", "BALL 4", "TOTAL SCORE", "BALL DISTANCE",
                            "CURRENT GAMEPLAY TIME", "YOUR BEST SCORE", "GLOBAL BEST SCORE"}))
      << "ball 5 is past the regular four and the demo table has no game-time bonus";
}

TEST_F(Results, AFiguresModeTableHasNoBallRows) {
  GetTableCatalogueIds().familyVariants = {{"zomb", "zombie"}};
  screen->table->tableId = "zomb_house";
  Var("eBall")->SetInt(3);
  screen->OnMessage("end_game");
  EXPECT_EQ(Label(1), "TOTAL SCORE");
}

TEST_F(Results, ModeGamesShowTheirCountsInOneColumn) {
  struct Case {
    int32_t mode, done, points;
    Rows labels;
    std::string total;
  };
  const Case cases[] = {
      {7,
       41,
       5000,
       {"COMPLETED TABLES", "STORY SCORE", "BONUS BALL SCORE", "TOTAL SCORE", "BALL DISTANCE", "CURRENT GAMEPLAY TIME",
        "YOUR BEST SCORE", "GLOBAL BEST SCORE"},
       "5,400"},
      {7,
       40,
       5000,
       {"COMPLETED TABLES", "STORY SCORE", "TOTAL SCORE", "BALL DISTANCE", "CURRENT GAMEPLAY TIME", "YOUR BEST SCORE",
        "GLOBAL BEST SCORE"},
       "5,000"},
      {2,
       3,
       12,
       {"TOTAL SCORE", "BALL DISTANCE", "CURRENT GAMEPLAY TIME", "YOUR BEST SCORE", "GLOBAL BEST SCORE"},
       "12"},
      {10, 3, 12, {"BALL DISTANCE", "CURRENT GAMEPLAY TIME", "YOUR BEST SCORE", "GLOBAL BEST SCORE"}, ""},
  };
  for (const Case& c : cases) {
    Var("options_gamemod_2")->SetInt(c.mode);
    Var("missionSuccess")->SetInt(c.done);
    Var("missionPoint")->SetInt(c.points);
    Var("eBall")->SetInt(4);
    screen->submitted.clear();
    screen->OnMessage("end_game");
    EXPECT_EQ(Labels(), c.labels) << c.mode << " " << c.done;
    if (!c.total.empty()) {
      const size_t totalRow = std::find(c.labels.begin(), c.labels.end(), "TOTAL SCORE") - c.labels.begin();
      EXPECT_EQ(Value(static_cast<int32_t>(totalRow) + 1), c.total) << c.mode << " " << c.done;
    }
    EXPECT_EQ(Var("missionPoint")->GetInt(), 0) << "reset for the next game";
  }
  EXPECT_EQ(Border(1), "#1f5580ff") << "the distance row leads in mode 10";
}

TEST_F(Results, PlayersWithEqualTotalsAreBothRanked) {
  Var("playerNumber")->SetInt(1);
  Var("currentPlayer")->SetInt(1);
  screen->ballScores = {{0, 800}};
  screen->OnMessage("end_game");
  const Rows ranks = {RankLabel(1), RankLabel(2)};
  EXPECT_TRUE((ranks == Rows{"1st\nPLAYER 1", "2nd\nPLAYER 2"}) || (ranks == Rows{"1st\nPLAYER 2", "2nd\nPLAYER 1"}))
      << ranks[0] << " / " << ranks[1];
  EXPECT_EQ(Value(1, 1), "800");
  EXPECT_EQ(Value(1, 2), "800");
  EXPECT_TRUE(Shown("player_show_02"));
  EXPECT_FALSE(Shown("player_show_03"));
  EXPECT_TRUE(FindDialog("player_show_bar_radio")->IsEnabledHere(true)) << "two columns to choose from";
  EXPECT_EQ(static_cast<cDialogRadioPanel*>(FindDialog("player_show_bar_radio"))->GetIndex(), 0);
}

TEST_F(Results, EachPlayersColumnComesFromTheScriptStateOfTheirTurn) {
  auto* script = new XMLEventBase(kernel, "");
  screen->table->script = script;  // the table deletes it
  cScriptRecord* ring = script->getScriptRecord();
  ASSERT_NE(ring, nullptr);
  screen->scoresFromVariables = true;
  Var("test_score0")->SetInt(100);
  ring->setFrame(0);
  ring->getCurrentEntry()->capture(script, kernel->m_variableTable);
  // The second player's turn is running when the game ends.
  Var("test_score0")->SetInt(900);
  Var("playerNumber")->SetInt(1);
  Var("currentPlayer")->SetInt(1);
  ring->setFrame(1);
  screen->OnMessage("end_game");
  EXPECT_EQ(RankLabel(1), "1st\nPLAYER 2");
  EXPECT_EQ(RankLabel(2), "2nd\nPLAYER 1");
  EXPECT_EQ(Value(1, 1), "900");
  EXPECT_EQ(Value(1, 2), "100");
}

TEST_F(Results, EndGameOnAnotherPlayersTurnEndsNothing) {
  Var("playerNumber")->SetInt(1);
  Var("currentPlayer")->SetInt(0);
  Var("MENU_BACK_BUTTON")->SetString("ingame_button_resume");
  EXPECT_EQ(screen->OnMessage("end_game"), 1);
  EXPECT_EQ(screen->tail, Rows({"end_game"}));
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "ingame_button_resume");
  EXPECT_FALSE(Shown("ingame_result_window"));
}

TEST_F(Results, CampaignStatisticsAreAddedOncePerGame) {
  screen->GetModes().campaignMode = 1;
  screen->table->playerSums.SetBallDistance(0, 500.0f);
  Var("current_time")->SetFloat(10.0f);
  screen->OnMessage("check_stat");
  screen->OnMessage("check_stat");
  EXPECT_FLOAT_EQ(Var("campaign_distance")->GetFloat(), 5.0f);
  EXPECT_FLOAT_EQ(Var("campaign_time")->GetFloat(), 10.0f);
  EXPECT_EQ(Var("stat_added")->GetInt(), 1);
}

TEST_F(Results, ACampaignGameIsWonWithEveryMissionOfItsList) {
  screen->GetModes().campaignMode = 1;
  screen->table->content.gameModeMissions[10] = {1, 2};
  Var("options_gamemod_2")->SetInt(10);
  for (const char* name : {"campaign_win", "campaign_lose", "ingame_result_exit_campaign"}) Add(name, false);
  for (int32_t done : {2, 1}) {
    screen->tail.clear();
    Var("missionSuccess")->SetInt(done);
    screen->OnMessage("end_game");
    EXPECT_EQ(Shown("campaign_win"), done == 2);
    EXPECT_EQ(Shown("campaign_lose"), done == 1);
    EXPECT_EQ(std::count(screen->tail.begin(), screen->tail.end(), "CampaignGameComplete"), done == 2 ? 1 : 0);
    EXPECT_EQ(Var("MENU_BACK_BUTTON_RESULT")->GetString(), "ingame_result_exit_campaign");
    EXPECT_FALSE(Shown("ingame_result_window"));
  }
}

TEST_F(Results, ANetworkGameClosesItsMenusUntilTheBackButtonStops) {
  screen->GetModes().networkMode = 1;
  Add("ingame_menu", true);
  Add("menu_ingame_bottom", true);
  int32_t presses = 0;
  for (const char* name : {"page_back_a", "page_back_b"}) {
    auto* button = Add<cDialogButton>(name);
    button->messageHook = [this, &presses](cDialogBase*, int32_t) {
      ++presses;
      Var("MENU_BACK_BUTTON")->SetString("page_back_b");
    };
  }
  Var("MENU_BACK_BUTTON")->SetString("page_back_a");
  screen->table->getReplay().SetReplayState(TABLE_REPLAY_PLAY);
  screen->OnMessage("end_game");
  EXPECT_EQ(presses, 2) << "a, then b, whose press leaves the name unchanged";
  EXPECT_FALSE(Shown("menu_ingame_bottom"));
  EXPECT_EQ(Var("MENU_BACK_BUTTON_RESULT")->GetString(), "ingame_result_exit_mp");
  EXPECT_EQ(screen->table->getReplay().ReplayState(), TABLE_REPLAY_NONE) << "live play again (66)";
}

}  // namespace

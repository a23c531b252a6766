// The end of a run: the game-over text by reason, the score sent to the
// table screen, the level-completed panel and the rewarded video.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../hud_support.h"
#include "kernel/event_control.h"
#include "kernel/variable.h"
#include "ui/dialog_events.h"
#include "ui/dialog_script.h"

using namespace zqv;

namespace {

// The table play screen, recording what it is sent.
class RecordingGame : public iBaseEventEntry {
 public:
  explicit RecordingGame(std::vector<std::string>* log) : iBaseEventEntry("game"), log(log) {}
  int OnMessage(const char* text) override {
    log->push_back(text);
    return 1;
  }
  std::vector<std::string>* log;
};

// A dialog script that sets "options_video_ads".
class SetVideoAds : public cDialogScript {
 public:
  explicit SetVideoAds(int32_t value) : value(value) {}
  ArithmeticExpressionNode& Execute(ArithmeticExpressionNode& result) override {
    ++runs;
    GetKernel()->m_variableTable->Get("options_video_ads")->SetInt(value);
    return result;
  }
  int32_t value;
  int32_t runs = 0;
};

constexpr const char* kTexts[4] = {"game_over_window_outoftime_text", "game_over_window_outoffuel_text",
                                   "game_over_window_carbroken_text", "game_over_window_soldierdead_text"};

}  // namespace

class RunResults : public HudFrontEnd {
 protected:
  void SetUp() override {
    HudFrontEnd::SetUp();
    kernel->m_eventControl = new cXEventControl(kernel);
    kernel->m_eventControl->AddEntry(new RecordingGame(&sent));
    for (const char* name : kTexts) labels({name});
    labels({"levelcompleted_box_window", "ingame_levelcompleted_star_bonus_text01", "levelcompleted_time_text",
            "levelcompleted_doublescore_button", "levelcompleted_doublescore_box", "coin_text"});
  }
  void TearDown() override {
    delete kernel->m_eventControl;
    kernel->m_eventControl = nullptr;
    GlobalDialogScripts().clear();
    HudFrontEnd::TearDown();
  }
  void setVideoAds(int32_t value) { kernel->m_variableTable->Get("options_video_ads")->SetInt(value); }

  std::vector<std::string> sent;
};

TEST_F(RunResults, ReasonPicksTheOneGameOverTextShown) {
  select("minigame_HillClimb6");
  const struct {
    int32_t reason;
    int32_t text;
  } cases[] = {{11, 3}, {1, 0}, {0, 1}, {22, 1}, {2, 2}, {4, 2}, {-5, 2}};
  for (const auto& c : cases) {
    menu->gameOver(0, c.reason);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(shown(kTexts[i]), i == c.text) << c.reason << " " << kTexts[i];
  }
  EXPECT_EQ(menu->gameOverShown, 1);
}

TEST_F(RunResults, EveryEndedRunSendsItsWholeScoreToTheTable) {
  select("minigame_HillClimb6");
  ecs::Entity* car = makePlayer();
  car->getComponent<CarInfo>()->condition = 0.4f;
  car->getComponent<DualWheels>()->sets[1].wheelState[1] = 0.7f;
  scene.ruleValues().reward = 250;
  menu->score = 12345.9f;
  const int32_t wins = menu->runValues().n_win;
  menu->gameOver(1, 3);
  menu->score = 0;
  menu->gameOver(0, 1);
  EXPECT_EQ(sent, (std::vector<std::string>{"minigame_score_12345", "minigame_score_0"}));
  EXPECT_EQ(menu->runValues().n_win, wins + 1) << "only the completed level counts";
  EXPECT_EQ(text("ingame_levelcompleted_star_bonus_text01"), "First Race: 1,000");
  EXPECT_EQ(text("levelcompleted_time_text"), "250");
  EXPECT_FLOAT_EQ(menu->saveFile().carHealth(0), 0.4f) << "kept for a won run too";
  EXPECT_FLOAT_EQ(menu->saveFile().carHealth(4), 0.7f);
}

TEST_F(RunResults, GiftBoxPanelShowsOnlyWhenAGiftBoxWasReached) {
  select("minigame_HillClimb6");
  menu->giftbox_reached = 1;
  menu->gameOver(1, 3);
  EXPECT_TRUE(shown("levelcompleted_box_window"));
  menu->giftbox_reached = 0;
  menu->gameOver(0, 1);
  EXPECT_FALSE(shown("levelcompleted_box_window"));
}

TEST_F(RunResults, AGameOverClearsTheGiftBoxValuesAndTheRunValue) {
  select("minigame_HillClimb6");
  for (int32_t result : {0, 1}) {
    menu->results().giftBoxRunValues[0] = 3;
    menu->results().giftBoxRunValues[1] = 4;
    menu->results().gameOverRunValue = 5;
    menu->giftbox_reached = 2;
    menu->gameOver(result, result == 1 ? 3 : 1);
    EXPECT_EQ(menu->results().giftBoxRunValues[0], 0) << result;
    EXPECT_EQ(menu->results().giftBoxRunValues[1], 0) << result;
    EXPECT_EQ(menu->results().gameOverRunValue, 0) << result;
    EXPECT_EQ(menu->giftbox_reached, 2) << "kept for the next run reset";
  }
}

TEST_F(RunResults, RewardedVideoPaysTwiceTheRewardAndTriplesItEachTime) {
  select("minigame_HillClimb6");
  scene.ruleValues().reward = 250;
  menu->n_coin = 100;
  setVideoAds(2);
  menu->onVideoReward("VIDEO REWARD");
  EXPECT_EQ(menu->n_coin, 600);
  EXPECT_EQ(scene.ruleValues().reward, 750);
  EXPECT_EQ(text("levelcompleted_time_text"), "750");
  EXPECT_FALSE(shown("levelcompleted_doublescore_button"));
  EXPECT_FALSE(shown("levelcompleted_doublescore_box"));
  menu->onMessage("VIDEO REWARD");
  EXPECT_EQ(menu->n_coin, 2100);
  EXPECT_EQ(text("levelcompleted_time_text"), "2,250");

  for (const char* other : {"VIDEO REWARD ", "video reward", "gamerewardgift"}) menu->onVideoReward(other);
  EXPECT_EQ(menu->n_coin, 2100) << "only the exact message pays";
}

TEST_F(RunResults, VideoSettingOneRunsTheScriptThatMayTurnItToTwo) {
  select("minigame_HillClimb6");
  scene.ruleValues().reward = 100;
  setVideoAds(1);
  SetVideoAds keepOne(1);
  GlobalDialogScripts()["goto3"] = &keepOne;
  menu->onVideoReward("VIDEO REWARD");
  EXPECT_EQ(keepOne.runs, 1);
  EXPECT_EQ(menu->n_coin, 0);
  EXPECT_EQ(scene.ruleValues().reward, 100);

  SetVideoAds makeTwo(2);
  GlobalDialogScripts()["goto3"] = &makeTwo;
  setVideoAds(1);
  menu->onVideoReward("VIDEO REWARD");
  EXPECT_EQ(makeTwo.runs, 1);
  EXPECT_EQ(menu->n_coin, 200);
  EXPECT_EQ(scene.ruleValues().reward, 300);
}

// Kinds of game on the play screen: the board type, the kind starts, the
// game starts that lend the kind's settings to one new game, and the
// mission chain of the mission modes and the story.
#include <gtest/gtest.h>

#include "game_screen_fixture.h"
#include "play/internal/game_kinds.h"
#include "play/internal/game_modes.h"
#include "support/load_on_worker.h"
#include "table/internal/replay.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_text.h"

using namespace zqv;
using namespace zqv::testsupport;

namespace {

using Codes = std::vector<int32_t>;

struct GameKinds : GameScreenFixture {
  void Settings(int32_t mode2, int32_t simulation, int32_t balls) {
    Var("options_gamemod_2")->SetInt(mode2);
    Var("options_simulation")->SetInt(simulation);
    Var("options_ball")->SetInt(balls);
  }
};

TEST_F(GameKinds, TheBoardTypeFollowsModePhysicsBallsVariantAndMinigame) {
  struct Case {
    int32_t mode2, simulation, balls, type;
  };
  const Case cases[] = {
      {0, 0, 0, 0},  {0, 0, 1, 1},  {0, 1, 0, 2},  {0, 2, 1, 5}, {1, 2, 1, 7},
      {5, 0, 0, 11}, {6, 0, 0, 14}, {7, 0, 0, 15}, {8, 0, 0, 0}, {9, 1, 1, 0},
  };
  for (const Case& c : cases) {
    Settings(c.mode2, c.simulation, c.balls);
    EXPECT_EQ(screen->GetLeaderboardType(), c.type) << c.mode2 << " " << c.simulation << " " << c.balls;
  }

  GetTableCatalogueIds().familyVariants = {{"zomb", "zombie"}};
  screen->table->tableId = "zomb_house";
  Settings(6, 0, 0);
  EXPECT_EQ(screen->GetLeaderboardType(), 0) << "a figures-mode table has the classic board";
  screen->GetModes().minigameMode = 1;
  screen->GetModes().minigameId = "minigame_FlyRacer";
  EXPECT_EQ(screen->GetLeaderboardType(), 18) << "a running minigame decides alone";
  screen->GetModes().minigameId = "minigame_uphillTractor";
  EXPECT_EQ(screen->GetLeaderboardType(), 21);
  screen->GetModes().minigameId = "minigame_unknown";
  EXPECT_EQ(screen->GetLeaderboardType(), 16);
}

TEST_F(GameKinds, KindStartsSetTheirFlagAndShowTheHud) {
  struct Case {
    const char* message;
    int32_t cGameModes::*flag;
    bool disablesAchievements;
  };
  const Case cases[] = {
      {"replayStart", &cGameModes::replayMode, true},          {"networkStart", &cGameModes::networkMode, true},
      {"tournamentStart", &cGameModes::tournamentMode, false}, {"storyStart", &cGameModes::storyMode, false},
      {"zombieStart", &cGameModes::zombieMode, false},         {"miniGameStart", &cGameModes::minigameMode, false},
      {"campaignStart", &cGameModes::campaignMode, false},
  };
  for (const Case& c : cases) {
    Add("ingame_menu", true);
    Add("ingame", false);
    Add("fadetonext", false);
    Var("disableAchievements")->SetInt(0);
    screen->GetModes().replayMode = screen->GetModes().networkMode = screen->GetModes().tournamentMode =
        screen->GetModes().storyMode = 0;
    screen->GetModes().zombieMode = screen->GetModes().minigameMode = screen->GetModes().campaignMode = 0;

    EXPECT_EQ(screen->OnMessage(c.message), 0);
    EXPECT_EQ(screen->GetModes().*c.flag, 1) << c.message;
    EXPECT_FALSE(Shown("ingame_menu")) << c.message;
    EXPECT_TRUE(Shown("ingame")) << c.message;
    EXPECT_EQ(Var("disableAchievements")->GetInt(), c.disablesAchievements ? 1 : 0) << c.message;
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    root = new cDialog("root");
    TopLevelDialogs().push_back(root);
  }
  EXPECT_FLOAT_EQ(screen->networkTurn->networkStartDelay, 1.0f);

  Add("fadetonext", false);
  screen->OnMessage("zombieStart");
  EXPECT_TRUE(Shown("fadetonext")) << "the fade image shows, fading from opaque";
  EXPECT_FLOAT_EQ(FindDialog("fadetonext")->GetAlpha(), 255.0f);

  screen->OnMessage("miniGameID_minigame_HillClimb6");
  EXPECT_EQ(screen->GetModes().minigameId, "minigame_HillClimb6");
}

TEST_F(GameKinds, EveryGameStartLendsTheKindsSettingsToOneNewGame) {
  using S = GameUnderTest::sSettings;
  struct Case {
    const char* message;
    int32_t atNewGameMode;
  };
  const Case cases[] = {
      {"startNetworkGame", 0},   {"startTournementGame", 0}, {"startStoryGame", 7},
      {"startCampaignGame", 10}, {"startZombieGame", 0},
  };
  for (const Case& c : cases) {
    Var("options_gamemod")->SetInt(3);
    Var("options_simulation")->SetInt(2);
    Var("players_bar_radio")->SetFloat(2.0f);
    Var("options_ball")->SetFloat(1.0f);
    screen->atNewGame.clear();
    screen->OnMessage(c.message);
    ASSERT_EQ(screen->atNewGame.size(), 1u) << c.message;
    EXPECT_EQ(screen->atNewGame[0].mode, c.atNewGameMode) << c.message;
    EXPECT_EQ(Var("options_gamemod")->GetInt(), 3) << c.message;
    EXPECT_EQ(Var("options_simulation")->GetInt(), 2) << c.message;
    EXPECT_FLOAT_EQ(Var("players_bar_radio")->GetFloat(), 2.0f) << c.message;
    EXPECT_FLOAT_EQ(Var("options_ball")->GetFloat(), 1.0f) << c.message;
  }
  screen->atNewGame.clear();
  screen->OnMessage("startTournementGame");
  EXPECT_EQ(screen->atNewGame, std::vector<S>({{0, 1, 0, 0}})) << "simulation, one player, three balls";
  EXPECT_EQ(screen->table->getReplay().ReplayState(), TABLE_REPLAY_RECORD) << "a tournament records (65)";
  screen->GetModes().replayMode = 1;
  screen->OnMessage("startTournementGame");
  EXPECT_EQ(screen->table->getReplay().ReplayState(), TABLE_REPLAY_PLAY) << "a replay plays back (63)";
}

TEST_F(GameKinds, TheStoryStartsItsFirstMissionOnTheFirstTableByDate) {
  Var("options_gamemod_2")->SetInt(7);
  screen->table->content.gameModeMissions[7] = {4, 9};
  screen->OnMessage("startStoryGame");
  EXPECT_EQ(screen->table->getInfo(54), 4);
  EXPECT_EQ(Var("nextTableName")->GetString(), cGameKinds::StoryTableId(0));
  EXPECT_EQ(loadingLog, std::vector<std::string>({"loading.msg:fromStory"})) << "another table: loaded through loading";

  // Without missions nothing is set up and nothing divides by the list.
  loadingLog.clear();
  screen->table->content.gameModeMissions.clear();
  screen->table->onAction(54, 0);
  screen->OnMessage("startStoryGame");
  EXPECT_EQ(screen->table->getInfo(54), 0);
  EXPECT_TRUE(loadingLog.empty());
}

struct Missions : GameScreenFixture {
  void SetUp() override {
    GameScreenFixture::SetUp();
    Add<cDialogText>("mission_info");
  }
  std::string InfoKey() { return static_cast<cDialogText*>(FindDialog("mission_info"))->GetTextID(); }
};

TEST_F(Missions, StoryMissionsCountPointsAndEndAfterTheFortyFirst) {
  Var("options_gamemod_2")->SetInt(7);
  Var("missionSuccess")->SetInt(39);
  Var("missionPoint")->SetInt(1000);
  Var("iDMDTimer")->SetInt(30);
  Var("eBall")->SetInt(2);
  screen->OnMessage("mission_end");
  EXPECT_EQ(Var("missionSuccess")->GetInt(), 40);
  EXPECT_EQ(Var("missionPoint")->GetInt(), 1155);
  EXPECT_EQ(Var("eBallNew")->GetInt(), 3);
  EXPECT_TRUE(screen->tail.empty());
  EXPECT_EQ(screen->Drain(), Codes({55}));

  Var("playerNumber")->SetInt(1);  // another player's turn: the results stay shut
  screen->OnMessage("mission_end");
  EXPECT_EQ(Var("missionSuccess")->GetInt(), 41);
  EXPECT_EQ(screen->tail, std::vector<std::string>({"end_game"}));
  EXPECT_EQ(screen->Drain(), Codes({127}));
}

TEST_F(Missions, ModeMissionsSetTimersBallsAndTheNextMissionOfTheList) {
  screen->table->content.gameModeMissions[2] = {4, 5, 6};
  Var("options_gamemod_2")->SetInt(2);
  Var("missionSuccess")->SetInt(3);
  Var("BallCounter")->SetInt(2);
  Var("iDMDTimer")->SetInt(80);
  Var("eBall")->SetInt(7);
  screen->OnMessage("mission_end");
  EXPECT_EQ(Var("launchBall")->GetInt(), 0) << "an even count with fewer than three balls";
  EXPECT_EQ(Var("GAMEMODE_TIMER")->GetInt(), 99);
  EXPECT_EQ(Var("eBallNew")->GetInt(), 5);
  EXPECT_EQ(Var("missionPoint")->GetInt(), 1);
  EXPECT_EQ(screen->table->getInfo(54), 5) << "entry 4 mod 3";
  EXPECT_EQ(InfoKey(), "t1.mission05.info");
  EXPECT_EQ(screen->table->settings.runState, 0);
  EXPECT_EQ(screen->Drain(), Codes({127}));

  Var("iDMDTimer")->SetInt(10);
  screen->OnMessage("mission_end");  // 5: odd
  EXPECT_EQ(Var("launchBall")->GetInt(), -1);
  EXPECT_EQ(Var("GAMEMODE_TIMER")->GetInt(), 35);

  screen->table->content.gameModeMissions[3] = {1};
  Var("options_gamemod_2")->SetInt(3);
  Var("missionSuccess")->SetInt(2);
  Var("eBall")->SetInt(5);
  screen->OnMessage("mission_end");
  EXPECT_EQ(Var("eBallNew")->GetInt(), 5) << "the extra ball stops at five";

  screen->GetModes().campaignMode = 1;
  Var("options_gamemod_2")->SetInt(5);
  screen->table->content.gameModeMissions[5] = {1};
  Var("eBall")->SetInt(9);
  screen->OnMessage("mission_end");
  EXPECT_EQ(Var("eBallNew")->GetInt(), 6) << "a campaign game goes to six";
}

TEST_F(Missions, CampaignMissionGamesEndWithTheirLastMission) {
  screen->table->content.gameModeMissions[10] = {1, 2, 3};
  Var("options_gamemod_2")->SetInt(10);
  Var("iDMDTimer")->SetInt(4);
  Var("tuning8value")->SetFloat(0.5f);
  Var("playerNumber")->SetInt(1);
  for (int32_t i = 1; i <= 2; ++i) {
    screen->OnMessage("mission_end");
    EXPECT_FLOAT_EQ(Var("GAMEMODE_TIMER")->GetFloat(), 13.0f);
    EXPECT_EQ(screen->table->getInfo(54), i == 1 ? 2 : 3);
    EXPECT_TRUE(screen->tail.empty());
  }
  screen->OnMessage("mission_end");
  EXPECT_EQ(screen->tail, std::vector<std::string>({"end_game"}));
  EXPECT_EQ(screen->table->getInfo(54), 3) << "no mission after the last";
}

TEST_F(Missions, ModesWithoutMissionsOnlyCount) {
  for (int32_t mode : {6, 1}) {
    screen->table->content.gameModeMissions.clear();
    if (mode == 6) screen->table->content.gameModeMissions[6] = {1, 2};
    Var("options_gamemod_2")->SetInt(mode);
    Var("missionSuccess")->SetInt(0);
    Var("eBall")->SetInt(2);
    screen->OnMessage("mission_end");
    EXPECT_EQ(Var("missionSuccess")->GetInt(), 1) << mode;
    EXPECT_EQ(Var("eBallNew")->GetInt(), 2) << mode;
    EXPECT_EQ(screen->table->getInfo(54), 0) << mode << ": no mission set up";
    EXPECT_EQ(screen->Drain(), Codes()) << mode;
  }
}

TEST_F(Missions, BeforeAStoryMissionEndsTheRumblePausesUntilThirtySeven) {
  Var("options_gamemod_2")->SetInt(7);
  for (int32_t done : {37, 36}) {
    screen->table->onAction(53, 3);
    Var("missionSuccess")->SetInt(done);
    screen->OnMessage("mission_end_prepare");
    EXPECT_EQ(screen->table->getInfo(53), done == 37 ? 3 : 0) << done;
  }
}

TEST_F(Missions, MissionKeysHaveTwoDigits) {
  EXPECT_EQ(cGameKinds::MissionInfoKey("t1", 7), "t1.mission07.info");
  EXPECT_EQ(cGameKinds::MissionInfoKey("t1", 12), "t1.mission12.info");
}

TEST_F(Missions, TheNextStoryTableKeepsTheStoryCounters) {
  Var("nextTableName")->SetString("t2");
  Var("eBall")->SetInt(3);
  Var("eBallNew")->SetInt(4);
  Var("missionSuccess")->SetInt(5);
  Var("missionPoint")->SetInt(700);
  RunLoadOnWorker([this] { screen->OnMessage("changeNextTableT"); });
  EXPECT_EQ(screen->loaded, std::vector<std::string>({"t2"}));
  EXPECT_EQ(screen->tableId, "t2");
  EXPECT_EQ(Var("eBall")->GetInt(), 3);
  EXPECT_EQ(Var("eBallNew")->GetInt(), 4);
  EXPECT_EQ(Var("missionSuccess")->GetInt(), 5);
  EXPECT_EQ(Var("missionPoint")->GetInt(), 700);
}

}  // namespace

// A completed time-trial level selects its board on the local scoreboard;
// other levels and levels past the boards leave the scoreboard alone.
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "online/score_board.h"

using namespace zqv;

namespace {

struct BoardAndScene {
  BoardAndScene() {
    board.SetMode(SCOREBOARD_RANKED);
    board.CreateBoards(12, 5);
    board.SetCurrentBoard(0);
    GetKernel()->m_scoreBoard = &board;
  }
  ~BoardAndScene() { GetKernel()->m_scoreBoard = nullptr; }
  BoardAndScene(const BoardAndScene&) = delete;
  BoardAndScene& operator=(const BoardAndScene&) = delete;
  cxScoreBoard board;
  Scene scene;
};

}  // namespace

TEST(TimeTrialBoard, ACompletedTimeTrialLevelSelectsBoardLevelPlusEight) {
  BoardAndScene set;
  Kocsi3D game("minigame");
  game.state.scene = &set.scene;
  const struct {
    const char* group;
    int32_t level;
    int32_t board;
  } cases[] = {{"lvl_1", 2, 0}, {"time_trial", 2, 10}, {"time_trial", 4, 0}, {"time_trial", -9, 0}};
  for (const auto& c : cases) {
    set.board.SetCurrentBoard(0);
    set.scene.levelFlow().levelGroup = c.group;
    set.scene.levelFlow().levelIndex = c.level;
    set.scene.run.raceTime = 61.25;
    game.gameOver(3);
    EXPECT_EQ(set.board.GetCurrentBoard(), c.board) << c.group << " " << c.level;
  }
  set.board.SetCurrentBoard(0);
  set.scene.levelFlow().levelIndex = 1;
  game.gameOver(2);
  EXPECT_EQ(set.board.GetCurrentBoard(), 0) << "a lost run submits nothing";
}

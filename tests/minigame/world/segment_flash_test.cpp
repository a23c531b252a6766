// Mode 2 in play: the front end's in-game step and the world frame's
// segment step, frame by frame. Entering a new segment flashes the effect
// screen for 0.3 s and renews the time from what is left of the old one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../front_end_support.h"
#include "segments_support.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_effects.h"

namespace zqv {
namespace {

class SegmentFlash : public FrontEndHelpers, public SegmentTrack {
 protected:
  void SetUp() override {
    FrontEndHelpers::SetUp();
    add<cDialog>("minigame_effectscreen")->SetVisible(false, false);
    add<cDialogText>("ingame_time_level_text");
    start();
    game->frontEnd->selectMinigame("minigame_HillClimb6");
    scene.world = world.get();
    game->state.levelStarted = 1;
  }
  void TearDown() override {
    scene.player = Scene::EntityHandle();
    scene.world = nullptr;
    stop();
    FrontEndHelpers::TearDown();
  }
  // One game frame of dt with the player at x and t seconds raced.
  void Frame(float x, double raced, float dt = 1.0f / 60.0f) {
    player->getComponent<Position>()->x = x;
    scene.run.raceTime = raced;
    game->frontEnd->updateInGame(1, dt);
    renderer->frameTime = dt;
    renderer->updateSegments();
    renderer->waitForBuild();
    renderer->buildStage = BUILD_IDLE;
  }
  // After its fade has run its course.
  bool flashing() {
    DialogEffects().Update(10.0f);
    return FindDialog("minigame_effectscreen")->IsVisible();
  }
  std::string timeText() {
    const std::u16string wide = static_cast<cDialogText*>(FindDialog("ingame_time_level_text"))->GetDisplayText();
    return std::string(wide.begin(), wide.end());
  }
};

TEST_F(SegmentFlash, ANewSegmentFlashesForThreeTenthsAndRenewsTheTimeFromItsEntry) {
  ASSERT_EQ(modeSettings().mode, 2);
  scene.ruleValues().timeLimit = 60;
  Frame(-47.0f, 0);  // the next segment is added
  for (float x = 0; x < 460.0f; x += 20.0f) Frame(x, 10);
  EXPECT_FALSE(flashing()) << "the first segment never flashes";
  EXPECT_EQ(timeText(), "00:50:00");

  // 45 s raced when segment 1 is entered: 15 left, so 1 x 10 + 15 + 15 - 5
  // from the entry on.
  scene.run.bonusTime = 12;
  Frame(463.0f, 45);
  EXPECT_TRUE(flashing());
  EXPECT_FLOAT_EQ(game->frontEnd->extratime, 35.0f);
  EXPECT_DOUBLE_EQ(scene.ruleValues().timeLimit, 35.0);
  EXPECT_DOUBLE_EQ(scene.run.raceTime, 0.0);
  EXPECT_DOUBLE_EQ(scene.run.bonusTime, 0.0);
  Frame(464.0f, 1);
  EXPECT_EQ(timeText(), "00:34:00");

  // Hidden in the first frame past 0.3 s, paused or not.
  scene.levelFlow().paused = true;
  float elapsed = 0;
  while (flashing() && elapsed < 1.0f) {
    Frame(465.0f, 1, 0.05f);
    elapsed += 0.05f;
  }
  EXPECT_NEAR(elapsed, 0.3f, 0.051f);
  EXPECT_FALSE(flashing());
}

TEST_F(SegmentFlash, WithARunLongClockTheRemainingTimeStillCounts) {
  game->frontEnd->worldValues().perSegmentClock = 0;
  scene.ruleValues().timeLimit = 60;
  Frame(-47.0f, 0);
  Frame(0.0f, 10);
  Frame(463.0f, 20);
  EXPECT_TRUE(flashing());
  EXPECT_DOUBLE_EQ(scene.run.raceTime, 20.0) << "not restarted";
  EXPECT_DOUBLE_EQ(scene.ruleValues().timeLimit, 1 * 10 + 40 + 15 - 5.0);
}

}  // namespace
}  // namespace zqv

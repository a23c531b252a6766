// The front end's time limit, which reads the renderer's current segment in
// mode 5.
#include <gtest/gtest.h>

#include "../factory_support.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/segments.h"
#include "minigame/world/jzvrender.h"

using namespace zqv;

TEST(LevelTimeLimit, ModeFiveAddsATenthOfTheSegment) {
  factory_support::ModeScope mode("minigame_MoonPatrol");
  Kocsi3D game("minigame");
  antMenu& menu = *game.frontEnd;
  menu.extratime = 60;
  EXPECT_EQ(menu.levelTimeLimit(0, 0), 60.0f) << "no renderer: no segment";
  game.renderer = new jzvrender();
  game.renderer->segments.push_back(TrackSegment());
  game.renderer->segments[0].entryX = 100;
  game.renderer->segments[0].exitX = 350;
  game.renderer->trackSegments().lastEnteredSegment = 0;
  Scene scene;
  game.state.scene = &scene;
  EXPECT_FLOAT_EQ(menu.levelTimeLimit(0, 0), 85.0f);
  EXPECT_DOUBLE_EQ(scene.ruleValues().timeLimit, 85.0);
  menu.selectMinigame("minigame_HillClimb6");
  EXPECT_FLOAT_EQ(menu.levelTimeLimit(0, 0), 60.0f);
  game.state.scene = nullptr;
}

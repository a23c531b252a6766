// The play screen's parts that need no frame: the typed control lookups, the effect particles' motion, the achievement
// pop-up's name, the store input's action set and the backglass loop's step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/particle_world.h"
#include "kernel/sync_loop.h"
#include "play/internal/achievement_popups.h"
#include "play/internal/backglass.h"
#include "play/internal/frame_steps.h"
#include "play/internal/room_particles.h"
#include "play/pinball_table.h"
#include "ui/controls/dialog_grid.h"
#include "ui/controls/dialog_joystick.h"
#include "ui/controls/dialog_scrollbar.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"
#include "util/guarded_arrays.h"

using namespace zqv;

namespace {

TEST(TypedLookups, AControlOfAnotherKindIsAbsent) {
  auto* root = new cDialog("root");
  TopLevelDialogs().push_back(root);
  root->AddChild(new cDialogGrid("grid"), true);
  root->AddChild(new cDialogScrollbar("bar"), true);
  root->AddChild(new cDialogJoystick("stick"), true);
  root->AddChild(new cDialog("plain"), true);
  EXPECT_NE(FindDialogGrid("grid"), nullptr);
  EXPECT_NE(FindDialogScrollbar("bar"), nullptr);
  EXPECT_NE(FindDialogJoystick("stick"), nullptr);
  for (const char* name : {"plain", "bar", "missing"}) EXPECT_EQ(FindDialogGrid(name), nullptr) << name;
  EXPECT_EQ(FindDialogScrollbar("grid"), nullptr);
  EXPECT_EQ(FindDialogJoystick("plain"), nullptr);
  DeleteTopLevelDialogs();
  DialogRegistry().clear();
}

TEST(EffectParticles, MoveShrinkWithTheirLifeAndTurnFromRed) {
  sParticleDesc initial;
  initial.position = {1, 2, 3};
  initial.velocity = {2, 0, -4};
  initial.life = 2.0f;
  initial.size = 4.0f;
  initial.rotation = 1.0f;
  initial.spin = 0.5f;
  initial.colour = 0x12345678u;
  sParticleDesc current = initial;
  cRoomParticles::MoveEffectParticle(initial, current, 0.5f);
  EXPECT_FLOAT_EQ(current.position.x, 2.0f);
  EXPECT_FLOAT_EQ(current.position.z, 1.0f);
  EXPECT_FLOAT_EQ(current.life, 1.5f);
  EXPECT_FLOAT_EQ(current.rotation, 1.25f) << "the spin is per second";
  EXPECT_FLOAT_EQ(current.size, 3.0f) << "the spawn size times the life left";
  EXPECT_EQ(current.colour, 0xFF0025FFu) << "green 50 x 0.75 = 37, red and alpha full";
  cRoomParticles::MoveEffectParticle(initial, current, 1.5f);
  EXPECT_FLOAT_EQ(current.life, 0.0f);
  EXPECT_FLOAT_EQ(current.size, 0.0f);
  EXPECT_EQ(current.colour, 0xFF0000FFu);
}

TEST(AchievementPopup, NameRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"Table - Sim - Master", "Table Sim Master"},  // a "Sim" middle part joins on one line
      {"Table - Master", "Table\nMaster"},           // two parts on two lines
      {"Table - Simple - Master", "Table\nSimple\nMaster"},
      {"Plain", "Plain"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(cAchievementPopups::FormatAchievementName(name), shown) << name;
}

TEST(ActionSets, TheFreeCameraFliesEvenInARunningGame) {
  struct Case {
    const char* back;
    bool running;
    bool paused;
    const char* set;
  };
  const Case cases[] = {
      {"freecam_button_back", true, false, "FlyControls"},
      {"freecam_button_back", false, false, "FlyControls"},
      {"", true, false, "InGameControls"},
      {"", true, true, "MenuControls"},
      {"menu_ingame_options", false, false, "MenuControls"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(cFrameSteps::ChooseActionSet(c.back, c.running, c.paused), c.set) << c.back << c.running << c.paused;
  }
}

TEST(BackglassLoop, ALongFrameRunsTheCallbackOnceAndKeepsTheRemainder) {
  std::vector<int32_t> indices;
  cSyncLoop loop(15, 1.0f / 15.0f, [&indices](cSyncLoop& l) { indices.push_back(l.tickCounter); });
  EXPECT_FALSE(cBackglass::StepSyncLoop(loop, 0.05f)) << "below one period";
  EXPECT_TRUE(cBackglass::StepSyncLoop(loop, 0.25f)) << "0.3 s: four and a half periods";
  EXPECT_EQ(indices, std::vector<int32_t>{0}) << "once, whatever the frame's length";
  EXPECT_NEAR(loop.accumulator, 0.3f - 4.0f / 15.0f, 1e-5f) << "whole periods dropped";
  loop.tickCounter = 15;
  EXPECT_TRUE(cBackglass::StepSyncLoop(loop, 0.1f));
  EXPECT_EQ(indices.back(), 0) << "the index wraps at the frame count before the call";
  EXPECT_EQ(loop.tickCounter, 1);
}

}  // namespace

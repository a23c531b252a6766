// The HUD's notices: the time bonus window and the warning, each hidden
// again by its delayed call.
#include <gtest/gtest.h>

#include "../hud_support.h"
#include "ui/dialog.h"

using namespace zqv;

class HudNotices : public HudFrontEnd {
 protected:
  void SetUp() override {
    HudFrontEnd::SetUp();
    labels({"ingame_bonustime_level_text", "ingame_bonustime_window"});
  }
};

TEST_F(HudNotices, TimeBonusWindowStaysThreeSecondsAfterTheLastBonus) {
  select("minigame_HillClimb6");
  FindDialog("ingame_bonustime_window")->SetVisible(false, false);
  menu->showTimeBonus(12.7f);
  EXPECT_EQ(text("ingame_bonustime_level_text"), "TIME BONUS \n12");
  EXPECT_TRUE(shown("ingame_bonustime_window"));
  menu->delayedCalls.tick(2.0f);
  menu->showTimeBonus(5.0f);
  menu->delayedCalls.tick(2.0f);
  EXPECT_TRUE(shown("ingame_bonustime_window")) << "4 s after the first, 2 s after the second";
  menu->delayedCalls.tick(1.1f);
  EXPECT_FALSE(shown("ingame_bonustime_window"));
}

TEST_F(HudNotices, WarningArmsItsHideForOneAndAHalfSeconds) {
  cDialog* window = add<cDialog>("ingame_warning_window");
  window->SetVisible(false, false);
  select("minigame_HillClimb6");
  menu->showWarning();
  EXPECT_FLOAT_EQ(menu->delayedCalls.record(4).countdown, 1.5f);
  EXPECT_TRUE(static_cast<bool>(menu->delayedCalls.record(4).call));
  menu->delayedCalls.tick(1.6f);
  EXPECT_EQ(menu->delayedCalls.record(4).countdown, 0.0f);
}

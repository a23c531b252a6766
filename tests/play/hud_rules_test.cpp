// The HUD's rules that need no drawing: the timer text, the rolling score
// reels, the camera labels, the opacity modes, the digit counts and the
// backglass camera.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "play/internal/backglass.h"
#include "play/internal/hud.h"
#include "play/pinball_table.h"
#include "play/table_catalogue.h"

using namespace zqv;

namespace {

TEST(HudRules, TimerTextIsWholeSecondsOutsideZeroToTenElseOneTruncatedDecimal) {
  const struct {
    float seconds;
    const char* text;
  } cases[] = {{9.96f, "9.9"}, {10.0f, "10"}, {0.0f, "00"}, {-1.5f, "-1"},
               {0.05f, "0.0"}, {3.0f, "3.0"}, {75.9f, "75"}};
  for (const auto& c : cases) EXPECT_EQ(cPlayHud::FormatTimerText(c.seconds), c.text) << c.seconds;
}

TEST(HudRules, ReelsStepOnEveryFifthCallTowardTheScore) {
  cPlayHud::sReelState reels;
  std::vector<int64_t> values;
  for (int32_t call = 0; call < 15; ++call) {
    const bool stepped = cPlayHud::StepReels(reels, 1230, 7);
    EXPECT_EQ(stepped, call % 5 == 0) << call;
    if (stepped) values.push_back(reels.value);
  }
  EXPECT_EQ(values, (std::vector<int64_t>{1110, 1220, 1230}));
  // Reached: further steps change nothing.
  for (int32_t call = 0; call < 5; ++call) cPlayHud::StepReels(reels, 1230, 7);
  EXPECT_EQ(reels.value, 1230);
}

TEST(HudRules, AReelAtNineRollsToZeroWithoutCarry) {
  cPlayHud::sReelState reels{19, 0};
  cPlayHud::StepReels(reels, 25, 7);
  EXPECT_EQ(reels.value, 20) << "the 9 became 0, the tens turned on their own";
  // Only the digits of the panel turn, and the value stays below 10^(n+1).
  cPlayHud::sReelState wide{0, 0};
  cPlayHud::StepReels(wide, 1234567, 3);
  EXPECT_EQ(wide.value, 111);
}

TEST(HudRules, CamerasAreLabelledOneOneAThenOnward) {
  EXPECT_EQ(cPlayHud::CameraLabel(0), "1");
  EXPECT_EQ(cPlayHud::CameraLabel(1), "1a");
  EXPECT_EQ(cPlayHud::CameraLabel(2), "2");
  EXPECT_EQ(cPlayHud::CameraLabel(3), "3");
  EXPECT_EQ(cPlayHud::CameraLabel(-1), "0");
}

TEST(HudRules, OpacityModeIsTheTruncatedOptionAndUnknownModesShowEverything) {
  const struct {
    float option;
    float panel;
    float hud;
  } cases[] = {{0.0f, 0.0f, 0.05f}, {1.0f, 0.1f, 0.1f}, {2.7f, 1.0f, 0.75f}, {-0.5f, 0.0f, 0.05f},
               {-1.0f, 1.0f, 1.0f}, {3.0f, 1.0f, 1.0f}, {7.0f, 1.0f, 1.0f}};
  for (const auto& c : cases) {
    float panel = -1.0f;
    float hud = -1.0f;
    // Mode 2 fades the HUD with the idle countdown: a quarter of it gone.
    cPlayHud::HudOpacity(c.option, 1.0f, 4.0f, &panel, &hud);
    EXPECT_FLOAT_EQ(panel, c.panel) << c.option;
    EXPECT_FLOAT_EQ(hud, c.hud) << c.option;
  }
  float panel = 0.0f;
  float hud = 0.0f;
  cPlayHud::HudOpacity(2.0f, 10.0f, 4.0f, &panel, &hud);
  EXPECT_FLOAT_EQ(hud, 0.1f) << "never below 0.1 in mode 2";
}

TEST(HudRules, DigitCountsFollowTheCatalogueLists) {
  sTableCatalogueLists lists;
  lists.eightDigitTables = {"eight"};
  lists.sixDigitTables = {"six"};
  lists.fiveDigitTables = {"five"};
  EXPECT_EQ(cPlayHud::SegmentDigitCount(lists, "eight"), 8);
  EXPECT_EQ(cPlayHud::SegmentDigitCount(lists, "six"), 6);
  EXPECT_EQ(cPlayHud::SegmentDigitCount(lists, "some_retro_table"), 6);
  EXPECT_EQ(cPlayHud::SegmentDigitCount(lists, "five"), 5);
  EXPECT_EQ(cPlayHud::SegmentDigitCount(lists, "fives"), 7) << "ids compare exactly";
  EXPECT_EQ(cPlayHud::SegmentDigitCount(GetTableCatalogueLists(), "demo"), 7);
}

TEST(HudRules, FilledBackglassTakesTheAspectOfTheGlass) {
  const VECTOR3 low{-20.0f, 100.0f, -30.0f};
  const VECTOR3 high{20.0f, 120.0f, -28.0f};
  const auto plain = cBackglass::ComputeBackglassView("", &low, &high, 640.0f, 480.0f, true, false);
  EXPECT_FLOAT_EQ(plain.aspect, 2.0f) << "whatever the window";
  EXPECT_FLOAT_EQ(plain.target.y, 110.0f);
  EXPECT_FLOAT_EQ(plain.eye.z, plain.target.z - 50.0f);
  EXPECT_FLOAT_EQ(plain.fieldOfView, 70.0f);
  const auto deluxe = cBackglass::ComputeBackglassView("deluxe", &low, &high, 640.0f, 480.0f, true, true);
  EXPECT_NEAR(deluxe.aspect, 2.76f, 1e-5f);
  EXPECT_FLOAT_EQ(deluxe.fieldOfView, 85.0f * 0.67f);
  const auto window = cBackglass::ComputeBackglassView("", &low, &high, 640.0f, 480.0f, false, false);
  EXPECT_FLOAT_EQ(window.aspect, 640.0f / 480.0f) << "without fill the window's aspect";
  const auto none = cBackglass::ComputeBackglassView("", nullptr, nullptr, 640.0f, 480.0f, false, false);
  EXPECT_FLOAT_EQ(none.target.y, 110.0f);
  EXPECT_FLOAT_EQ(none.target.z, -30.0f);
}

TEST(HudRules, DeluxeBorderCentreSnapsDownToSixtyFourPixels) {
  EXPECT_FLOAT_EQ(cBackglass::DeluxeBorderY(1080.0f), 832.0f / 1080.0f);
  EXPECT_FLOAT_EQ(cBackglass::DeluxeBorderY(1024.0f), 768.0f / 1024.0f);
}

}  // namespace

// The display command against a recording display: animations, the text
// message, ball scores, the bonus and its counters, and the current
// animation read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

using Calls = std::vector<std::string>;

class DisplayCommands : public ScriptFixture {
 protected:
  DisplayCommands() {
    Load("");
    script->setDMD(&display);
  }
  void Dmd(const std::string& body) { RunWithPair("<do type=\"dmd\">" + body + "</do>", nullptr, nullptr); }
  RecordingDisplay display;
};

TEST_F(DisplayCommands, ChildrenReachTheDisplay) {
  LogCapture log(LOG_INFO);
  Dmd("<coreanimation value=\"idle\"/><coreanimation/><default/><skip/><string value=\"s\"/><string/>"
      "<animation value=\"jackpot\"/><animation/><clear_point/><clear_display/><end_display mul=\"2.9\"/>"
      "<unknown value=\"x\"/>");
  EXPECT_EQ(display.calls, (Calls{"SetIdleAnimation idle", "ClearText", "SkipAnimation", "PlayAnimation s",
                                  "PlayAnimation jackpot", "ResetBallScores", "StopAnimations", "ShowBonusCount 2"}))
      << "children without their value are skipped";
  EXPECT_EQ(LogCapture::Count(log.Take(), "[   INFO][        XMLEventBase]EVENT::DMD jackpot\n"), 1u);
}

TEST_F(DisplayCommands, TheTextMessage) {
  Dmd("<set text=\"HURRY\"/><set text=\"HURRY\" timer=\"5\"/><set text=\"HURRY\" timer=\"5\" variable=\"left\"/>"
      "<set text=\"HURRY\" timer=\"soon\"/><set timer=\"5\"/>");
  EXPECT_EQ(display.calls, (Calls{"SetText HURRY", "SetTextAndNumber HURRY 5", "SetTextNumberText HURRY 5 left"}))
      << "a timer that is a word, and no text, change nothing";
}

TEST_F(DisplayCommands, BallPointsAndBonusCounters) {
  Var("jackpot")->SetInt(500);
  Dmd("<add_point point=\"${jackpot}\"/><add_point point=\"lots\"/><add_point/>");
  ASSERT_EQ(display.scores.size(), 2u);
  EXPECT_EQ(display.scores[0].points, 500);
  EXPECT_EQ(display.scores[0].multiplier, 1);
  EXPECT_FALSE(display.scores[0].force);
  EXPECT_EQ(display.scores[1].points, 0) << "no number adds 0";

  Var("dmd_combo_add")->SetInt(4);
  Dmd("<sensor_add/><target_add/><reset_count/><sensor_add/><sensor_add/><sensor_add/><target_add/>");
  EXPECT_EQ(Int("dmd_sensor_add"), 3);
  EXPECT_EQ(Int("dmd_target_add"), 1);
  EXPECT_EQ(Int("dmd_combo_add"), 0);
  Dmd("<combo_add/>");
  EXPECT_EQ(Int("dmd_combo_add"), 1);

  Dmd("<timer lampid=\"12\"/><timer/><timer lampid=\"x\"/>");
  EXPECT_EQ(Int("iDMDTimeLampID"), 12);
}

TEST_F(DisplayCommands, StatusReadsTheCurrentAnimation) {
  Dmd("<status id=\"anim\" frame=\"frame\"/>");
  EXPECT_EQ(Var("anim")->GetString(), "0") << "no animation on screen: nothing written";

  display.current = "ball_2";
  display.currentFps = 30;
  display.currentTime = 0.5f;
  Dmd("<status id=\"anim\" frame=\"frame\"/>");
  EXPECT_EQ(Var("anim")->GetString(), "ball_2");
  EXPECT_EQ(Int("frame"), 15);

  display.currentFps = 0;
  Dmd("<status frame=\"frame\"/>");
  EXPECT_EQ(Int("frame"), 0) << "no frame rate, frame 0";
}

TEST_F(DisplayCommands, NothingWithoutADisplayOrVariables) {
  script->setDMD(nullptr);
  Dmd("<sensor_add/>");
  EXPECT_EQ(Int("dmd_sensor_add"), 0);
  script->setDMD(&display);
  Dmd("<sensor_add/>");
  EXPECT_EQ(Int("dmd_sensor_add"), 1);
}

}  // namespace

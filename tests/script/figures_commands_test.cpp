// The figures command against a recording figures mode, and the
// achievement command against a recording scores layer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class RecordingFigures : public iScriptFigures {
 public:
  void Reset() override { Log("Reset"); }
  void ClearTargets() override { Log("ClearTargets"); }
  void KillAll() override { Log("KillAll"); }
  void Start() override { Log("Start"); }
  void Stop() override { Log("Stop"); }
  void AddTarget(const std::string& name) override { Log("AddTarget " + name); }
  void GenerateAll() override { Log("GenerateAll"); }
  void Generate(int32_t index, const std::string& name) override {
    Log("Generate " + std::to_string(index) + " " + name);
  }
  void LaunchRocket(const std::string& name) override { Log("LaunchRocket " + name); }
  void ClearIdleRockets() override { Log("ClearIdleRockets"); }
  void AddIdleRocket(const std::string& name) override { Log("AddIdleRocket " + name); }
  void AddBullets(const std::string& name, int32_t number) override {
    Log("AddBullets " + name + " " + std::to_string(number));
  }
  void HalfLife() override { Log("HalfLife"); }
  void FreezeAll() override { Log("FreezeAll"); }
  void LightningStrike() override { Log("LightningStrike"); }
  void SetFireball(bool on) override { Log(on ? "Fireball on" : "Fireball off"); }
  void TornadoOn() override { Log("TornadoOn"); }
  void TornadoOff() override { Log("TornadoOff"); }
  void ShowInfo(const std::string& name, float seconds, const std::string& pos, float value) override {
    Log("ShowInfo " + name + " " + std::to_string(seconds) + " " + pos + " " + std::to_string(value));
  }
  std::vector<std::string> calls;

 private:
  void Log(const std::string& call) { calls.push_back(call); }
};

class FiguresCommands : public ScriptFixture {
 protected:
  FiguresCommands() { Load(""); }
  void Soldier(const std::string& body) { RunWithPair("<do type=\"soldier\">" + body + "</do>", nullptr, nullptr); }
};

TEST_F(FiguresCommands, EachChildReachesItsOperation) {
  Soldier("<init/><start/>");  // no figures mode: nothing, and no crash
  RecordingFigures figures;
  script->setSoldierManager(&figures);
  Var("v")->SetInt(3);
  Soldier(
      "<init/><resetLamps/><resetSoldiers/><stop/><start/><needSoldier value=\"5\"/><generateAll/>"
      "<target name=\"lamp1\"/><generate name=\"lamp2\" idx=\"2x\"/><rocket name=\"r1\"/><rocketClear/>"
      "<rocketIdle name=\"r2\"/><addBullet name=\"left\" number=\"10\"/><halfLife/><zombieFreeze/>"
      "<zombieUnFreeze/><lightningStrike/><fireballON/><fireballOFF/><tornadoON/><tornadoOFF/>"
      "<infoTable name=\"hit\" time=\"3\" pos=\"tower\" value=\"${v}*2\"/><send withCollision=\"true\"/>"
      "<unknown/>");
  const std::vector<std::string> expected = {"Reset",
                                             "ClearTargets",
                                             "KillAll",
                                             "Stop",
                                             "Start",
                                             "GenerateAll",
                                             "AddTarget lamp1",
                                             "AddTarget lamp2",
                                             "Generate 2 lamp2",
                                             "LaunchRocket r1",
                                             "ClearIdleRockets",
                                             "AddIdleRocket r2",
                                             "AddBullets left 10",
                                             "HalfLife",
                                             "FreezeAll",
                                             "LightningStrike",
                                             "Fireball on",
                                             "Fireball off",
                                             "TornadoOn",
                                             "TornadoOff",
                                             "ShowInfo hit 3.000000 tower 6.000000"};
  EXPECT_EQ(figures.calls, expected);
  EXPECT_EQ(Int("requestSoldier"), 5) << "asked for before the figures are made";

  figures.calls.clear();
  Soldier(
      "<needSoldier/><needSoldier value=\"many\"/><target/><generate name=\"x\"/><generate idx=\"1\"/>"
      "<rocket/><rocketIdle/><addBullet name=\"left\"/><addBullet number=\"1\"/>"
      "<infoTable name=\"a\" time=\"1\"/><infoTable name=\"a\" pos=\"p\"/><infoTable time=\"1\" pos=\"p\"/>");
  EXPECT_TRUE(figures.calls.empty()) << "children without an attribute they need are skipped";
  EXPECT_EQ(Int("requestSoldier"), 0) << "a value with no digits counts as 0";

  LogCapture log(LOG_INFO);
  Var("who")->SetString("zed");
  Soldier("<log msg=\"hello ${who}\"/>");
  EXPECT_EQ(LogCapture::Count(log.Take(), "[   INFO][        XMLEventBase]hello zed\n"), 1u);
}

TEST_F(FiguresCommands, AchievementsUnlessDisabled) {
  RecordingScores scores;
  GetScriptServices().scores = &scores;
  Load("");
  auto achieve = [&](const std::string& body) {
    RunWithPair("<do type=\"achievement\">" + body + "</do>", nullptr, nullptr);
  };
  achieve(
      "<set id=\"A\" complete=\"50\"/><set id=\"B\"/><set complete=\"5\"/><set id=\"C\" complete=\"most\"/>"
      "<other id=\"D\" complete=\"1\"/>");
  achieve("<set id=\"A\" complete=\"30\"/><set id=\"E\" complete=\"150\"/>");
  // The scores layer keeps the highest progress and clamps it; the command
  // hands every complete child over as written.
  const std::vector<std::pair<std::string, float>> expected = {{"A", 50.0f}, {"A", 30.0f}, {"E", 150.0f}};
  EXPECT_EQ(scores.calls, expected);

  Var("disableAchievements")->SetInt(1);
  achieve("<set id=\"A\" complete=\"100\"/>");
  EXPECT_EQ(scores.calls.size(), 3u) << "switched off by the variable";
}

}  // namespace

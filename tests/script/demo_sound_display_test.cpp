// The demo table's sounds, display calls and achievement: every effect the
// script names is defined in its sound file, and the game's events reach
// the sound layer, the display and the scores.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kernel/thread.h"
#include "script_test_support.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

// Every value of the attribute on elements of that tag in the content file.
std::set<std::string> Values(const std::string& file, const char* tag, const char* attribute) {
  tinyxml2::XMLDocument document;
  EXPECT_EQ(document.Parse(ReadContent(file).c_str()), tinyxml2::XML_SUCCESS) << file;
  std::set<std::string> values;
  std::vector<const tinyxml2::XMLElement*> open{document.RootElement()};
  while (!open.empty()) {
    const tinyxml2::XMLElement* element = open.back();
    open.pop_back();
    if (element == nullptr) continue;
    if (std::string(element->Name()) == tag && element->Attribute(attribute) != nullptr) {
      values.insert(element->Attribute(attribute));
    }
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      open.push_back(child);
    }
  }
  return values;
}

class DemoSoundDisplay : public ScriptFixture {
 protected:
  DemoSoundDisplay() {
    GetMainThread();  // the sound tasks run at once
    AddDemoScript();
    for (const std::string& name : Values("script/demo/demo_sound.xml", "sound", "id")) sound.Define(name);
    GetScriptServices().sound = &sound;
    GetScriptServices().scores = &scores;
    script = std::make_unique<XMLEventBase>(kernel, "script/demo/demo");
    script->setDMD(&display);
  }
  // The display calls since the last call.
  std::vector<std::string> Shown() {
    std::vector<std::string> calls = display.calls;
    display.calls.clear();
    return calls;
  }
  // The effects played or queued since the last call, in order.
  std::vector<std::string> Effects() {
    std::vector<std::string> effects;
    for (const std::string& call : sound.calls) {
      if (call.rfind("play ", 0) == 0 || call.rfind("queue ", 0) == 0)
        effects.push_back(call.substr(call.rfind(' ') + 1));
      if (call.rfind("music ", 0) == 0) effects.push_back(call);
    }
    sound.calls.clear();
    sound.sources.assign(sound.sources.size(), {});
    return effects;
  }

  RecordingSound sound{32};  // as many as the game has: nothing here ends
  RecordingScores scores;
  RecordingDisplay display;
};

TEST_F(DemoSoundDisplay, EveryEffectTheScriptNamesIsDefined) {
  const std::set<std::string> defined = Values("script/demo/demo_sound.xml", "sound", "id");
  std::set<std::string> named = Values("script/demo/demo_events.xml", "sfx", "id");
  const std::set<std::string> points = Values("script/demo/demo_point.xml", "sfx", "id");
  named.insert(points.begin(), points.end());
  for (const char* name : {"bumper", "sling", "target", "drain", "launch", "flipper_up", "flipper_down", "jackpot"}) {
    EXPECT_EQ(named.count(name), 1u) << name << " is played by the script";
  }
  for (const std::string& name : named) EXPECT_EQ(defined.count(name), 1u) << name << " is defined";
}

TEST_F(DemoSoundDisplay, TheGamesEventsPlayTheirSounds) {
  Var("dmd_sensor_add")->SetInt(4);
  script->fireEvent("NEW_GAME");
  EXPECT_EQ(Effects(), std::vector<std::string>{"music sound/demo/music loop"});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"ResetBallScores", "PlayAnimation game_start", "PlayAnimation ball_1"}));
  EXPECT_EQ(Int("dmd_sensor_add"), 0) << "the bonus counters start again";

  for (const char* event :
       {"common_left_flipper", "common_left_flipper_up", "common_right_flipper", "common_right_flipper_up"}) {
    script->fireEvent(event);
  }
  EXPECT_EQ(Effects(), (std::vector<std::string>{"flipper_up", "flipper_down", "flipper_up", "flipper_down"}));

  Var("ballInLane")->SetInt(1);
  script->fireEvent("kilovo_elore");
  for (const char* point : {"bumper1", "sling_left", "target1", "target2", "drain"}) script->callPoint(point);
  EXPECT_EQ(Effects(), (std::vector<std::string>{"launch", "bumper", "sling", "target", "target", "jackpot", "drain"}));
  EXPECT_EQ(Int("dmd_sensor_add"), 1);
  EXPECT_EQ(Int("dmd_target_add"), 2);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"PlayAnimation jackpot", "ShowBonusCount 1"}));

  // The second ball, announced after the drain's delay.
  Var("eBall")->SetInt(2);
  script->fireEvent("new_ball");
  EXPECT_EQ(Shown(), std::vector<std::string>{"PlayAnimation ball_2"});

  script->fireEvent("game_over");
  EXPECT_EQ(Shown(), std::vector<std::string>{"PlayAnimation game_over"});
  EXPECT_EQ(scores.calls, (std::vector<std::pair<std::string, float>>{{"DEMO_FIRST_GAME", 100.0f}}));
}

}  // namespace

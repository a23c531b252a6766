#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <string>
#include <vector>

#include "model/render_state.h"
#include "script/detector_callback.h"
#include "script/lamp_groups.h"
#include "script/lamps.h"
#include "script/script_test_support.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class LampCommands : public ScriptFixture {
 protected:
  LampCommands() {
    Load(Event("standard", "hit", Add("hits")) + Event("standard", "_lamp4", Add("expired4")));
    lamps = script->getLamps();
    lamps->setFlickerChance(0);
  }

  int32_t Run(const std::string& text) {
    m_document.Clear();
    EXPECT_EQ(m_document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    return script->runCommand(m_document.RootElement());
  }
  // A lamp command for the id list, or a table command without one.
  int32_t Lamp(const std::string& ids, const std::string& children) {
    return Run("<do type=\"lamp\" id=\"" + ids + "\">" + children + "</do>");
  }
  int32_t Table(const std::string& children) { return Run("<do type=\"lamp\">" + children + "</do>"); }
  int32_t Group(const std::string& children) { return Run("<do type=\"lampGroup\">" + children + "</do>"); }
  int32_t Cmp(const std::string& children) { return Run("<cmp type=\"lamp\">" + children + "</cmp>"); }

  // The statuses of the lamps as digits.
  std::string Statuses(std::initializer_list<int32_t> ids) {
    std::string text;
    for (int32_t id : ids) text += static_cast<char>('0' + lamps->getStatus(id));
    return text;
  }
  void SetStatuses(std::initializer_list<int32_t> ids, const std::string& digits) {
    size_t at = 0;
    for (int32_t id : ids) lamps->setStatus(id, digits[at++] - '0');
  }

  XMLEventLamps* lamps = nullptr;

 private:
  tinyxml2::XMLDocument m_document;
};

TEST_F(LampCommands, IdListsNameLampsUntilAPieceIsNoNumber) {
  struct Case {
    const char* ids;
    std::vector<int32_t> lit;
  };
  const Case cases[] = {
      {"3,5", {3, 5}},  {"3,x", {3}}, {" 8, 9", {8, 9}}, {"10 11", {10}}, {"-1,12,300,13", {12, 13}},
      {"14,,15", {14}}, {"x,16", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ids);
    lamps->reset();
    EXPECT_EQ(Lamp(c.ids, "<status type=\"LAMPS_ON\"/>"), 1);
    std::vector<int32_t> lit;
    for (int32_t i = 0; i < lamps->getCount(); ++i) {
      if (lamps->getStatus(i) == LAMPS_ON) lit.push_back(i);
    }
    EXPECT_EQ(lit, c.lit);
  }
}

TEST_F(LampCommands, LampChildrenAsATable) {
  struct Case {
    const char* children;
    std::function<void(sLampEntry&)> before;
    std::function<void(const sLampEntry&)> check;
  };
  auto nothing = [](sLampEntry&) {};
  const Case cases[] = {
      {"<status type=\"LAMPS_FLASHING\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.status, LAMPS_FLASHING); }},
      {"<status type=\"LAMPS_QUICK_FLASHING\"/>", nothing,
       [](const sLampEntry& l) { EXPECT_EQ(l.status, LAMPS_QUICK_FLASHING); }},
      {"<status/><status type=\"ON\"/>", [](sLampEntry& l) { l.status = LAMPS_ON; },
       [](const sLampEntry& l) { EXPECT_EQ(l.status, LAMPS_ON); }},
      {"<afterstatus type=\"LAMPS_ON\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.afterStatus, LAMPS_ON); }},
      {"<afterstatus type=\"lamps_on\"/>", [](sLampEntry& l) { l.afterStatus = LAMPS_FLASHING; },
       [](const sLampEntry& l) { EXPECT_EQ(l.afterStatus, LAMPS_FLASHING); }},
      {"<aftertimer value=\"${t}*2\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.afterTimer, 3.0f); }},
      {"<timer value=\"1.5\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.timer, 1.5f); }},
      {"<timer type=\"set\" value=\"2\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.timer, 2.0f); }},
      {"<timer type=\"add\" value=\"0.5\"/>", [](sLampEntry& l) { l.timer = 2.0f; },
       [](const sLampEntry& l) { EXPECT_EQ(l.timer, 2.5f); }},
      {"<timer type=\"sub\" value=\"3\"/>", [](sLampEntry& l) { l.timer = 2.0f; },
       [](const sLampEntry& l) { EXPECT_EQ(l.timer, -1.0f); }},
      {"<timer type=\"subClamp\" value=\"0.5\"/>", [](sLampEntry& l) { l.timer = 2.0f; },
       [](const sLampEntry& l) { EXPECT_EQ(l.timer, 1.5f); }},
      {"<timer type=\"subClamp\" value=\"3\"/>", [](sLampEntry& l) { l.timer = 2.0f; },
       [](const sLampEntry& l) { EXPECT_EQ(l.timer, 0.0f); }},
      {"<timer type=\"mul\" value=\"3\"/>", [](sLampEntry& l) { l.timer = 2.0f; },
       [](const sLampEntry& l) { EXPECT_EQ(l.timer, 2.0f); }},
      {"<frequency value=\"3\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.frequency, 3.0f); }},
      {"<frequency type=\"add\" value=\"0.25\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.frequency, 1.25f); }},
      {"<frequency type=\"sub\" value=\"0.25\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.frequency, 0.75f); }},
      {"<intensity value=\"0.5\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.intensity, 0.5f); }},
      {"<intensity type=\"add\" value=\"1\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.intensity, 2.0f); }},
      {"<intensity type=\"sub\" value=\"0.5\"/><intensity type=\"x\" value=\"9\"/>", nothing,
       [](const sLampEntry& l) { EXPECT_EQ(l.intensity, 0.5f); }},
      {"<pause value=\"0.9\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.lampTimerEnable, 0); }},
      {"<pause value=\"0\"/><pause value=\"-2\"/>", nothing,
       [](const sLampEntry& l) { EXPECT_EQ(l.lampTimerEnable, -2); }},
      {"<other value=\"1\"/>", nothing, [](const sLampEntry& l) { EXPECT_EQ(l.status, LAMPS_OFF); }},
  };
  Var("t")->SetFloat(1.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    lamps->reset();
    sLampEntry& lamp = *lamps->getLamp(20);
    c.before(lamp);
    EXPECT_EQ(Lamp("20", c.children), 1);
    c.check(lamp);
  }
  // A timer restarts the lamp's phase at the global phase.
  lamps->setPhase(1.5f);
  Lamp("20", "<timer value=\"2\"/>");
  EXPECT_EQ(lamps->getLamp(20)->phase, 1.5f);
  // The variable child takes the lamp's timer, its name expanded.
  Var("which")->SetString("left");
  Lamp("20", "<variable id=\"timer_${which}\"/>");
  EXPECT_EQ(Float("timer_left"), 2.0f);
}

TEST_F(LampCommands, FeedbackRunsAfterTheOtherChildren) {
  struct Case {
    const char* type;
    int32_t mode;
    float time;
  };
  const Case cases[] = {{"QUICK_FLASH", 1, 0.75f},
                        {"MORSE_SOS", 2, 100.0f},
                        {"MORSE_A", 3, 100.0f},
                        {"MORSE_Z", 4, 100.0f},
                        {"SOS", 0, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    lamps->reset();
    // Written before the status, which would clear it: it still stands.
    Lamp("21,22", std::string("<feedback type=\"") + c.type + "\"/><status type=\"LAMPS_ON\"/>");
    for (int32_t id : {21, 22}) {
      EXPECT_EQ(lamps->getLamp(id)->feedbackMode, c.mode);
      EXPECT_EQ(lamps->getLamp(id)->feedbackTime, c.time);
      EXPECT_EQ(lamps->getStatus(id), LAMPS_ON);
    }
  }
}

TEST_F(LampCommands, SubClampBeyondTheTimeLeftExpiresAtTheNextUpdate) {
  Lamp("4", "<status type=\"LAMPS_ON\"/><afterstatus type=\"LAMPS_FLASHING\"/><timer value=\"1\"/>");
  lamps->update(0.25f);
  Lamp("4", "<timer type=\"subClamp\" value=\"5\"/>");
  EXPECT_EQ(lamps->getTimer(4), 0.0f);
  lamps->update(0.01f);
  EXPECT_EQ(lamps->getStatus(4), LAMPS_FLASHING);
  EXPECT_EQ(Int("expired4"), 1);
}

TEST_F(LampCommands, TableChildrenDriveEffectsTimersAndReaders) {
  EXPECT_EQ(Table("<effect value=\"3\" timer=\"1.5\" loop=\"true\"/>"), 1);
  EXPECT_EQ(lamps->getEffectType(), 3);
  EXPECT_EQ(lamps->getEffectLoop(), 1);
  Table("<effect value=\"0\" timer=\"0\"/>");
  EXPECT_EQ(lamps->getEffectType(), 0);
  // Both value and timer are needed; the timer is not expanded.
  Table("<effect value=\"2\"/><effect timer=\"1\"/><effect value=\"2\" timer=\"${t}\"/>");
  EXPECT_EQ(lamps->getEffectType(), 0);
  Table("<effect value=\"2\" timer=\"1\" loop=\"no\"/>");
  EXPECT_EQ(lamps->getEffectType(), 2);
  EXPECT_EQ(lamps->getEffectLoop(), 0);

  Table("<disable_timer/>");
  EXPECT_EQ(lamps->getTimersEnabled(), 0);
  Table("<enable_timer/>");
  EXPECT_EQ(lamps->getTimersEnabled(), 1);

  lamps->setTimer(30, 2.5f);
  lamps->setIntensity(30, 0.5f);
  lamps->setFrequency(30, 4.0f);
  Table(
      "<getTimer id=\"30\" variable=\"t30\"/><getIntensity id=\"30\" variable=\"i30\"/>"
      "<getFrequency id=\"30\" variable=\"f30\"/><getTimer id=\"300\" variable=\"none\"/>"
      "<getTimer variable=\"missing\"/><getTimer id=\"30\"/>");
  EXPECT_EQ(Float("t30"), 2.5f);
  EXPECT_EQ(Float("i30"), 0.5f);
  EXPECT_EQ(Float("f30"), 4.0f);
  EXPECT_EQ(Float("none"), 0.0f);
  EXPECT_EQ(Var("none")->GetType(), VAR_FLOAT);
  EXPECT_EQ(Var("missing")->GetType(), VAR_INT);  // never written
}

TEST_F(LampCommands, FlagsGuardLampsFromResetAndLoadWithinTheirCommand) {
  // Lamp 0 cannot be flagged; reset switches it off with every unflagged lamp.
  SetStatuses({0, 1, 2, 3, 4, 5}, "111211");
  Table(
      "<flag value=\"FLAG_LAMPS_REMEMBER\" id=\"0\"/><flag value=\"FLAG_LAMPS_REMEMBER\" id=\"1\"/>"
      "<flag value=\"FLAG_LAMPS_REMEMBER_WHEN_ON\" id=\"2\"/><flag value=\"FLAG_LAMPS_REMEMBER_WHEN_ON\" id=\"3\"/>"
      "<flag value=\"FLAG_LAMPS_REMEMBER_WHEN_FLASHING\" id=\"4\"/><flag value=\"NOT_A_FLAG\" id=\"5\"/>"
      "<flag value=\"FLAG_LAMPS_REMEMBER\" id=\"256\"/><reset/>");
  EXPECT_EQ(Statuses({0, 1, 2, 3, 4, 5}), "011000");

  // Flags do not outlive their command.
  SetStatuses({1, 2}, "11");
  Table("<flag value=\"FLAG_LAMPS_REMEMBER\" id=\"1\"/>");
  Table("<reset/>");
  EXPECT_EQ(Statuses({1, 2}), "00");

  // A flag given with a condition on another lamp.
  SetStatuses({6, 7, 8, 9}, "2222");
  Table(
      "<flag value=\"FLAG_LAMPS_REMEMBER\" id=\"6\" if_id=\"7\" if_value=\"LAMPS_FLASHING\"/>"
      "<flag value=\"FLAG_LAMPS_REMEMBER\" id=\"8\" if_id=\"7\" if_value=\"LAMPS_ON\"/>"
      "<flag value=\"FLAG_LAMPS_REMEMBER\" id=\"9\" if_id=\"7\"/>"
      "<flag value=\"FLAG_LAMPS_REMEMBER\" id=\"7\" if_id=\"x\"/>"
      "<flag value=\"FLAG_LAMPS_REMEMBER\" id=\"7\" if_id=\"999\" if_value=\"LAMPS_OFF\"/>"
      "<flag id=\"7\"/><reset/>");
  EXPECT_EQ(Statuses({6, 7, 8, 9}), "2200");
}

TEST_F(LampCommands, SaveAndLoadSnapshots) {
  SetStatuses({1, 2, 3}, "112");
  Table("<save/><save id=\"other\"/>");
  EXPECT_TRUE(lamps->hasSnapshot("default"));
  EXPECT_TRUE(lamps->hasSnapshot("other"));
  SetStatuses({1, 2, 3}, "000");
  // A load without an id restores "default", except the flagged lamps.
  Table("<flag value=\"FLAG_LAMPS_REMEMBER\" id=\"2\"/><load id=\"\"/>");
  EXPECT_EQ(Statuses({1, 2, 3}), "102");
  EXPECT_FALSE(lamps->hasSnapshot("default"));
  SetStatuses({1, 2, 3}, "000");
  Table("<load/>");  // loaded once
  EXPECT_EQ(Statuses({1, 2, 3}), "000");
  Table("<load id=\"other\"/>");
  EXPECT_EQ(Statuses({1, 2, 3}), "112");
}

TEST_F(LampCommands, ShiftRotatesLampStates) {
  struct Case {
    const char* type;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"right", "100", "010"}, {"right", "102", "210"}, {"left", "102", "021"},
      {"mode", "021", "201"},  {"mode", "200", "020"},  {"mode", "201", "021"},
      {"mode", "212", "212"},  {"mode", "000", "000"},  {"other", "120", "120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.before);
    SetStatuses({40, 41, 42}, c.before);
    Table(std::string("<shift type=\"") + c.type + "\" t0=\"40\" t1=\"41\" t2=\"42\"/>");
    EXPECT_EQ(Statuses({40, 41, 42}), c.after);
  }

  // The whole state moves, and each moved lamp's phase restarts.
  lamps->reset();
  lamps->setStatus(40, LAMPS_FLASHING);
  lamps->setTimer(40, 3.0f);
  lamps->setAfterStatus(40, LAMPS_ON);
  lamps->setAfterTimer(40, 1.0f);
  lamps->setFrequency(40, 2.0f);
  lamps->setIntensity(40, 0.5f);
  lamps->setFeedback(40, LAMP_FEEDBACK_MORSE_Z, 0.4f);
  lamps->getLamp(40)->feedbackPhase = 0.7f;
  lamps->setPhase(1.0f);
  Table("<shift type=\"right\" t0=\"40\" t1=\"41\"/>");
  const sLampEntry& moved = *lamps->getLamp(41);
  EXPECT_EQ(moved.status, LAMPS_FLASHING);
  EXPECT_EQ(moved.timer, 3.0f);
  EXPECT_EQ(moved.afterStatus, LAMPS_ON);
  EXPECT_EQ(moved.afterTimer, 1.0f);
  EXPECT_EQ(moved.frequency, 2.0f);
  EXPECT_EQ(moved.intensity, 0.5f);
  EXPECT_EQ(moved.feedbackMode, LAMP_FEEDBACK_MORSE_Z);
  EXPECT_EQ(moved.feedbackTime, 0.4f);
  EXPECT_EQ(moved.feedbackPhase, 0.7f);
  EXPECT_EQ(moved.phase, 1.0f);
  EXPECT_EQ(lamps->getStatus(40), LAMPS_OFF);
  EXPECT_EQ(lamps->getTimer(40), XMLEventLamps::kInfinite);

  // The numbers stop at the first missing one; one outside the table ends
  // the whole command.
  SetStatuses({40, 41, 42}, "100");
  Table("<shift type=\"right\" t0=\"40\" t1=\"41\" t3=\"42\"/>");
  EXPECT_EQ(Statuses({40, 41, 42}), "010");
  Table("<shift type=\"right\" t0=\"40\" t1=\"256\"/><save id=\"after\"/>");
  EXPECT_EQ(Statuses({40, 41, 42}), "010");
  EXPECT_FALSE(lamps->hasSnapshot("after"));
}

TEST_F(LampCommands, GatesOpenOnTheListedStatuses) {
  struct Case {
    const char* gate;
    const char* statuses;  // of lamps 1 and 2
    int32_t result;
    int32_t hits;
  };
  const Case cases[] = {
      {"type=\"LAMPS_ON\" id=\"1,2\"", "11", 1, 1},
      {"type=\"LAMPS_ON\" id=\"1,2\"", "10", 1, 0},
      {"type=\"!LAMPS_ON\" id=\"1\"", "10", 1, 0},
      {"type=\"!LAMPS_ON\" id=\"2\"", "10", 1, 1},
      {"type=\"LAMPS_ON|LAMPS_FLASHING\" id=\"1,2\"", "12", 1, 1},
      {"type=\"LAMPS_FLASHING,LAMPS_ON\" id=\"1,2\"", "13", 1, 0},
      {"type=\"LAMPS_QUICK_FLASHING\" id=\"2\"", "13", 1, 1},
      {"type=\"LAMPS_OFF\" id=\"2\"", "03", 1, 0},
      {"type=\"ON\" id=\"1\"", "11", 1, 0},
      {"type=\"!\" id=\"1\"", "11", 1, 0},
      {"id=\"1\"", "11", 0, 0},
      {"type=\"LAMPS_ON\"", "11", 0, 0},
      {"type=\"LAMPS_ON\" id=\"1,256\"", "11", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gate);
    SetStatuses({1, 2}, c.statuses);
    Var("hits")->SetInt(0);
    EXPECT_EQ(Cmp(std::string("<if ") + c.gate + "/>" + Add("hits")), c.result);
    EXPECT_EQ(Int("hits"), c.hits);
  }

  // Commands before a closed gate run; skipPause keeps held lamps out.
  SetStatuses({1, 2}, "11");
  lamps->setLampTimerEnable(1, 0);
  Var("hits")->SetInt(0);
  Cmp(Add("hits") + "<if type=\"LAMPS_ON\" id=\"1\" skipPause=\"true\"/>" + Add("hits"));
  EXPECT_EQ(Int("hits"), 1);
  Cmp("<if type=\"LAMPS_ON\" id=\"1\" skipPause=\"false\"/>" + Add("hits"));
  EXPECT_EQ(Int("hits"), 2);

  // "return" passes up; "break" ends the comparison only.
  EXPECT_EQ(Cmp("<return/>" + Add("hits")), -1);
  EXPECT_EQ(Cmp("<break/>" + Add("hits")), 1);
  EXPECT_EQ(Cmp("<cmp type=\"lamp\"><break/></cmp>" + Add("hits")), 1);
  EXPECT_EQ(Int("hits"), 3);
}

TEST_F(LampCommands, LampGroupCommandConfiguresGroups) {
  XMLEventLampGroups& groups = *lamps->getGroups();
  for (int32_t g : {0, 39}) {
    groups.getGroup(g)->addLamp(1);
    groups.getGroup(g)->setSpeed(5.0f);
  }
  // Before the first group child only "clear" counts, and it resets all 40.
  Group("<lamp id=\"4\"/><spd value=\"9\"/><clear/>");
  for (int32_t g : {0, 39}) {
    EXPECT_TRUE(groups.getGroup(g)->getLampList().empty());
    EXPECT_EQ(groups.getGroup(g)->getSpeed(), 2.0f);
  }

  SetStatuses({50, 51, 52}, "111");
  EXPECT_EQ(Group("<group id=\"3\"/><lamp id=\"50,51\"/><lamp id=\"52\"/><spd value=\"4.5\"/><spd value=\"${x}\"/>"
                  "<type value=\"TOSTEP\"/><type value=\"NOPE\"/><end id=\"2\"/><current value=\"0.25\"/>"
                  "<loop value=\"3.7\"/><callback lamp=\"stepped\" loop=\"looped\"/>"),
            1);
  XMLEventLampGroup& group = *groups.getGroup(3);
  EXPECT_EQ(group.getLampList(), (std::vector<int32_t>{50, 51, 52}));
  EXPECT_EQ(group.getSpeed(), 4.5f);
  EXPECT_EQ(group.getType(), LAMPGROUP_TOSTEP);
  EXPECT_EQ(Statuses({50, 51, 52}), "000");  // a new type switches the group off first
  EXPECT_EQ(group.getEnd(), 2u);
  EXPECT_EQ(group.getPosition(), 0.25f);
  EXPECT_EQ(group.getLoops(), 3);
  EXPECT_EQ(group.getStepCallback(), "stepped");
  EXPECT_EQ(group.getLoopCallback(), "looped");

  // The end is held to the list, compared unsigned; a callback child sets both.
  Group("<group id=\"3\"/><end id=\"7\"/><callback loop=\"only\"/>");
  EXPECT_EQ(group.getEnd(), 3u);
  EXPECT_EQ(group.getStepCallback(), "");
  EXPECT_EQ(group.getLoopCallback(), "only");
  Group("<group id=\"3\"/><end id=\"-1\"/>");
  EXPECT_EQ(group.getEnd(), 3u);

  // A number that names no group: its children wait for a valid group.
  Group(
      "<group id=\"40\"/><clear/><spd value=\"8\"/><group id=\"x\"/><spd value=\"8\"/>"
      "<group id=\"3\"/><spd value=\"1\"/>");
  EXPECT_EQ(group.getLampList().size(), 3u);
  EXPECT_EQ(group.getSpeed(), 1.0f);
  EXPECT_EQ(groups.getGroup(0)->getSpeed(), 2.0f);

  // -1 returns to no group; clear there resets all.
  Group("<group id=\"3\"/><group id=\"-1\"/><spd value=\"6\"/><clear/>");
  EXPECT_TRUE(group.getLampList().empty());
  // A group child's own clear resets only that group.
  groups.getGroup(5)->addLamp(1);
  Group("<group id=\"6\"/><lamp id=\"2\"/><group id=\"5\"/><clear/>");
  EXPECT_TRUE(groups.getGroup(5)->getLampList().empty());
  EXPECT_EQ(groups.getGroup(6)->getLampList(), std::vector<int32_t>{2});
}

// --- the demo table's lamps ---

class DemoLamps : public ScriptFixture {
 protected:
  DemoLamps() {
    AddDemoScript();
    script = std::make_unique<XMLEventBase>(kernel, "script/demo/demo");
    lamps = script->getLamps();
    lamps->setFlickerChance(0);
    script->setDMD(&display);
    script->setPhysics(&world);
    ball = Ball("ball0");
    script->setBall(0, ball);
    Var("ball_usage[0]")->SetInt(0);
  }

  void Hit(const std::string& name) {
    script->getDetectorCallback()->addContact(ball, Box(name), sContactPair());
    script->getDetectorCallback()->update(1.0f / 360.0f, 1.0f);
  }
  std::vector<int64_t> Points() const {
    std::vector<int64_t> points;
    for (const RecordingDisplay::Score& score : display.scores) points.push_back(score.points);
    return points;
  }

  RecordingDisplay display;
  BPhysis_Object* ball = nullptr;
  XMLEventLamps* lamps = nullptr;
};

TEST_F(DemoLamps, ABumperLightsItsLampForAQuarterSecond) {
  cMesh* insert = Mesh("lamp04");
  insert->l_pPhySettings.Device = 19;
  lamps->addMesh(4, insert);

  // Outside a game the points do nothing.
  script->setRoot("demo");
  Hit("bumper1");
  EXPECT_EQ(lamps->getStatus(4), LAMPS_OFF);

  script->fireEvent("NEW_GAME");
  Hit("bumper1");
  EXPECT_EQ(lamps->getStatus(4), LAMPS_ON);
  EXPECT_EQ(sMeshRenderState::Read(insert->RenderState->Opacity), 237);
  EXPECT_EQ(sMeshRenderState::Read(insert->RenderState->Visible), 1);
  const float dt = 1.0f / 60.0f;
  float elapsed = 0.0f;
  while (lamps->getStatus(4) == LAMPS_ON && elapsed < 1.0f) {
    script->update(dt);
    elapsed += dt;
  }
  // Dark in the update after its quarter second has run out.
  EXPECT_GT(elapsed, 0.25f);
  EXPECT_LE(elapsed, 0.25f + 3.0f * dt);
  EXPECT_EQ(sMeshRenderState::Read(insert->RenderState->Opacity), 0);
  EXPECT_EQ(sMeshRenderState::Read(insert->RenderState->Visible), 0);

  Hit("bumper2");
  Hit("bumper3");
  EXPECT_EQ(lamps->getStatus(5), LAMPS_ON);
  EXPECT_EQ(lamps->getStatus(6), LAMPS_ON);
  EXPECT_EQ(lamps->getLamp(6)->afterStatus, LAMPS_OFF);
  EXPECT_EQ(lamps->getTimer(6), 0.25f);
}

TEST_F(DemoLamps, BothTargetsLitGiveTheJackpot) {
  script->fireEvent("NEW_GAME");
  Hit("target1");
  EXPECT_EQ(lamps->getStatus(1), LAMPS_ON);
  Hit("target1");
  EXPECT_EQ(Points(), (std::vector<int64_t>{500, 500}));
  Hit("target2");
  EXPECT_EQ(Points(), (std::vector<int64_t>{500, 500, 500, 5000}));
  EXPECT_EQ(lamps->getStatus(1), LAMPS_OFF);
  EXPECT_EQ(lamps->getStatus(2), LAMPS_OFF);
}

TEST_F(DemoLamps, RolloversFlashLampThree) {
  script->fireEvent("NEW_GAME");
  Hit("rollover2");
  EXPECT_EQ(lamps->getLamp(3)->feedbackMode, LAMP_FEEDBACK_QUICK_FLASH);
  EXPECT_EQ(lamps->getLamp(3)->feedbackTime, 0.75f);
}

TEST_F(DemoLamps, TheAttractModeSweepsUntilAGameStarts) {
  script->setRoot("demo");
  script->fireEvent("demo");
  EXPECT_EQ(lamps->getEffectType(), 1);
  EXPECT_EQ(lamps->getEffectLoop(), 1);
  for (int i = 0; i < 300; ++i) script->update(1.0f / 60.0f);
  EXPECT_EQ(lamps->getEffectType(), 1);
  script->fireEvent("NEW_GAME");
  EXPECT_EQ(lamps->getEffectType(), 0);
}

}  // namespace

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "script/script_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class Dispatch : public ScriptFixture {
 protected:
  // Runs one command element given as text.
  int32_t Run(const std::string& text) {
    m_document.Clear();
    EXPECT_EQ(m_document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    return script->runCommand(m_document.RootElement());
  }
  const tinyxml2::XMLElement* Parse(const std::string& text) {
    m_document.Clear();
    EXPECT_EQ(m_document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    return m_document.RootElement();
  }

 private:
  tinyxml2::XMLDocument m_document;
};

TEST_F(Dispatch, EveryRowSelectsItsHandler) {
  using H = XMLEventBase::CommandHandler;
  struct Row {
    const char* tag;
    const char* type;
    H handler;
    bool passResult;
  };
  const std::vector<Row> expected = {
      {"do", "message", &XMLEventBase::doMessage, false},
      {"do", "texture", &XMLEventBase::doTexture, false},
      {"do", "sprite", &XMLEventBase::doSprite, false},
      {"do", "teleport", &XMLEventBase::doTeleport, false},
      {"do", "set", &XMLEventBase::doSet, false},
      {"do", "camera", &XMLEventBase::doCamera, false},
      {"do", "call", &XMLEventBase::doCall, false},
      {"do", "mesh", &XMLEventBase::doMesh, false},
      {"do", "soldier", &XMLEventBase::doSoldier, false},
      {"do", "statemachine", &XMLEventBase::doStateMachine, false},
      {"cmp", "statemachine", &XMLEventBase::cmpStateMachine, false},
      {"do", "lampGroup", &XMLEventBase::doLampGroup, false},
      {"do", "lamp", &XMLEventBase::doLamp, false},
      {"do", "variable", &XMLEventBase::doVariable, false},
      {"do", "ball", &XMLEventBase::doBall, false},
      {"cmp", "lamp", &XMLEventBase::cmpLamp, true},
      {"cmp", "variable", static_cast<H>(&XMLEventBase::cmpVariable), true},
      {"cmp", "ball", &XMLEventBase::cmpBall, true},
      {"cmp", "physics", &XMLEventBase::cmpPhysics, true},
      {"switch", "root", &XMLEventBase::doSwitchRoot, false},
      {"do", "dmd", &XMLEventBase::doDMD, false},
      {"do", "callpoint", &XMLEventBase::doCallpoint, false},
      {"do", "sound", &XMLEventBase::doSound, false},
      {"do", "timer", &XMLEventBase::doTimer, false},
      {"do", "achievement", &XMLEventBase::doAchievement, false},
      {"do", "scoreboard", nullptr, false},
      {"add", "score", &XMLEventBase::addScore, false},
      {"do", "player", &XMLEventBase::doPlayer, false},
      {"do", "actionCamera", &XMLEventBase::doActionCamera, false},
      {"for", nullptr, &XMLEventBase::doFor, true},
  };
  ASSERT_EQ(XMLEventBase::commandRows().size(), expected.size());
  Load("");
  for (const Row& row : expected) {
    const std::string name = std::string(row.tag) + ":" + (row.type != nullptr ? row.type : "(none)");
    const XMLEventBase::sCommandRow* found = XMLEventBase::findCommandRow(row.tag, row.type);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_TRUE(found->handler == row.handler) << name;
    EXPECT_EQ(found->passResult, row.passResult) << name;
    // Every typed row accepts its element and reports 1; the scoreboard row
    // even keeps children it does not understand.
    if (row.type != nullptr) {
      EXPECT_EQ(Run(std::string("<") + row.tag + " type=\"" + row.type + "\"><x/></" + row.tag + ">"), 1) << name;
    }
  }
  // Exact, case-sensitive comparisons.
  EXPECT_EQ(XMLEventBase::findCommandRow("do", "Variable"), nullptr);
  EXPECT_EQ(XMLEventBase::findCommandRow("Do", "variable"), nullptr);
  EXPECT_EQ(XMLEventBase::findCommandRow("do", nullptr), nullptr);
}

TEST_F(Dispatch, ReturnBreakAndForByTagAndType) {
  Load("");
  struct Case {
    std::string text;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"<return/>", -1},
      {"<return type=\"now\"/>", -1},
      {"<break/>", -2},
      {"<break type=\"variable\"/>", -2},
      {"<for type=\"loop\" variable=\"i\" from=\"0\" to=\"3\"></for>", 0},
      {"<unknown type=\"variable\"/>", 0},
      {"<do/>", 0},
      {"<do type=\"nothing\"/>", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
  EXPECT_EQ(script->runCommand(nullptr), 0);
  EXPECT_EQ(script->runChildren(nullptr), -1);

  // A "for" with a "type" is no loop: its body never runs.
  Run("<for type=\"x\" variable=\"i\" from=\"0\" to=\"3\"><do type=\"variable\"><add id=\"n\" "
      "value=\"1\"/></do></for>");
  EXPECT_EQ(Int("n"), 0);
  EXPECT_EQ(Int("i"), 0);
}

TEST_F(Dispatch, UnknownElementsAreSkippedSilentlyExceptByRunCommands) {
  Load(Event("standard", "e", "<bogus type=\"x\"/><do type=\"variable\"><set id=\"after\" value=\"1\"/></do>"));
  {
    LogCapture log(LOG_TRACE);
    script->fireEvent("e");
    EXPECT_EQ(log.Take().find("unknow command"), std::string::npos);
  }
  EXPECT_EQ(Int("after"), 1);

  LogCapture log(LOG_FATAL);
  // The short list knows variables but not the root switch; "break" goes
  // on, "return" stops.
  script->runCommands(Parse(
      "<e><switch type=\"root\"><set id=\"x\"/></switch><bogus/><do type=\"variable\"><set id=\"a\" value=\"1\"/></do>"
      "<break/><do type=\"variable\"><set id=\"b\" value=\"1\"/></do><return/>"
      "<do type=\"variable\"><set id=\"c\" value=\"1\"/></do></e>"));
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "[  FATAL][        XMLEventBase]unknow command : switch:root\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "unknow command : bogus:\n"), 1u) << lines;
  EXPECT_EQ(script->getRoot(), "standard");
  EXPECT_EQ(Int("a"), 1);
  EXPECT_EQ(Int("b"), 1);
  EXPECT_EQ(Int("c"), 0);
}

TEST_F(Dispatch, GroupsRunRootThenCommonRootThenCommonEachToItsOwnReturn) {
  Load(Event("standard", "e", Step(1) + "<return/>" + Step(8)) + Event("mode", "e", Step(2) + "<break/>" + Step(8)) +
       Event("common", "e", Step(3) + "<return/>" + Step(8)) + Event("common", "only_common", Step(5)));
  script->fireEvent("e");
  EXPECT_EQ(Int("order"), 13);

  Var("order")->SetInt(0);
  script->setCommonRoot("mode");
  script->fireEvent("e");
  EXPECT_EQ(Int("order"), 123);

  // A root that is itself "common" runs that definition twice.
  Var("order")->SetInt(0);
  script->setRoot("common");
  script->setCommonRoot("");
  script->fireEvent("e");
  EXPECT_EQ(Int("order"), 33);

  // Groups without the event contribute nothing; unknown events do nothing.
  Var("order")->SetInt(0);
  script->setRoot("standard");
  script->fireEvent("only_common");
  script->fireEvent("nowhere");
  script->fireEvent(nullptr);
  EXPECT_EQ(Int("order"), 5);
}

TEST_F(Dispatch, RootSwitchTakesEffectForTheNextGroupSearch) {
  Load(Event("standard", "e",
             Step(1) + "<switch type=\"root\"><set id=\"other\"/><common id=\"M\"/><set/><x id=\"y\"/></switch>" +
                 Step(4)) +
       Event("other", "e", Step(9)) + Event("M", "e", Step(2)) + Event("common", "e", Step(3)));
  script->fireEvent("e");
  // The running definition finishes; the common root and "common" read the
  // new values; the new root waits for the next firing.
  EXPECT_EQ(Int("order"), 1423);
  EXPECT_EQ(script->getRoot(), "other");
  EXPECT_EQ(script->getCommonRoot(), "M");

  Var("order")->SetInt(0);
  script->fireEvent("e");
  EXPECT_EQ(Int("order"), 923);

  script->resetGameVariables();
  EXPECT_EQ(script->getRoot(), "standard");
  EXPECT_EQ(script->getCommonRoot(), "");
}

TEST_F(Dispatch, BreakEndsTheInnermostComparisonAndReturnEndsTheDefinition) {
  const std::string loop =
      "<for variable=\"i\" from=\"0\" to=\"5\"><do type=\"variable\"><add id=\"loops\" value=\"1\"/></do>";
  const std::string laterCase =
      "<case id=\"go\" value=\"1\"><do type=\"variable\"><set id=\"later\" value=\"1\"/></do></case>";
  const std::string after = "<do type=\"variable\"><set id=\"after\" value=\"1\"/></do>";
  Load(Event("standard", "brk",
             "<cmp type=\"variable\"><case id=\"go\" value=\"1\">" + loop + "<break/></for></case>" + laterCase +
                 "</cmp>" + after) +
       Event("standard", "ret",
             "<cmp type=\"variable\"><case id=\"go\" value=\"1\">" + loop + "<return/></for></case>" + laterCase +
                 "</cmp>" + after) +
       Event("standard", "bare", "<break/>" + after) + Event("common", "ret", Step(3)));
  Var("go")->SetInt(1);

  script->fireEvent("brk");
  EXPECT_EQ(Int("loops"), 1);
  EXPECT_EQ(Int("later"), 0);
  EXPECT_EQ(Int("after"), 1);

  Var("loops")->SetInt(0);
  Var("after")->SetInt(0);
  script->fireEvent("ret");
  EXPECT_EQ(Int("loops"), 1);
  EXPECT_EQ(Int("later"), 0);
  EXPECT_EQ(Int("after"), 0);
  EXPECT_EQ(Int("order"), 3);  // the next group still runs

  // A "break" that no comparison encloses ends the definition.
  script->fireEvent("bare");
  EXPECT_EQ(Int("after"), 0);
}

TEST_F(Dispatch, LoopsCountInclusivelyAndFollowTheirVariable) {
  Load("");
  // 0 to 2.9 runs 0, 1, 2.
  EXPECT_EQ(Run("<for variable=\"i\" from=\"0\" to=\"2.9\">"
                "<do type=\"variable\"><set id=\"order\" value=\"${order}*10+${i}+1\"/></do></for>"),
            1);
  EXPECT_EQ(Int("order"), 123);
  EXPECT_EQ(Int("i"), 2);

  // A body that moves the variable to the end stops after that pass.
  EXPECT_EQ(Run("<for variable=\"j\" from=\"0\" to=\"9\"><do type=\"variable\"><add id=\"passes\" value=\"1\"/>"
                "<set id=\"j\" value=\"9\"/></do></for>"),
            1);
  EXPECT_EQ(Int("passes"), 1);

  // Bounds are expressions; an empty range runs nothing; no variable, no loop.
  Var("top")->SetInt(4);
  EXPECT_EQ(Run("<for variable=\"k\" from=\"${top}-1\" to=\"${top}\"><do type=\"variable\"><add id=\"kk\" value=\"1\"/>"
                "</do></for>"),
            1);
  EXPECT_EQ(Int("kk"), 2);
  EXPECT_EQ(
      Run("<for variable=\"m\" from=\"3\" to=\"2\"><do type=\"variable\"><add id=\"mm\" value=\"1\"/></do></for>"), 1);
  EXPECT_EQ(Int("mm"), 0);
  EXPECT_EQ(Run("<for from=\"0\" to=\"2\"><do type=\"variable\"><add id=\"nn\" value=\"1\"/></do></for>"), 1);
  EXPECT_EQ(Int("nn"), 0);
  // A negative result leaves the loop and is passed on.
  EXPECT_EQ(Run("<for variable=\"r\" from=\"0\" to=\"5\"><return/></for>"), -1);
  EXPECT_EQ(Run("<for variable=\"r\" from=\"0\" to=\"5\"><break/></for>"), -2);
}

TEST_F(Dispatch, EventCalledLinesNameTheCollidedPair) {
  BPhysis_Object* ball = Ball("ball0");
  BPhysis_Object* target = Box("target1");
  Load("");
  LogCapture log(LOG_INFO);
  script->callEvent("hit", ball, target);
  script->callEvent("hit", ball, nullptr);
  script->callEvent("hit", nullptr, target);
  script->callEvent("hit", nullptr, nullptr);
  // Quiet names: the per-step and flipper events and lamp and update names.
  for (const char* quiet : {"Update", "left_flipper", "right_flipper", "common_right_flipper", "kilovo_hatra",
                            "common_left_flipper", "x_lamp3", "ball_update", "preUpdate2"}) {
    script->fireEvent(quiet);
  }
  script->fireEvent("left_flipper2");
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "Event Called: hit (ball0) (target1)\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Event Called: hit (ball0) (NULL)\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Event Called: hit (NULL) (target1)\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Event Called: hit (NULL) (NULL)\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Event Called: left_flipper2 (NULL) (NULL)\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Event Called:"), 5u) << lines;

  // The pair is the caller's only for the event.
  BPhysis_Object* a = nullptr;
  BPhysis_Object* b = nullptr;
  script->getCollided(a, b);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

}  // namespace

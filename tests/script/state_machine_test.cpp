// State machines: the queue kept in a variable, switches with and without
// conditionals, and the out, in and core cases worked off by the condition.
#include <gtest/gtest.h>

#include <string>

#include "script_test_support.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class StateMachines : public ScriptFixture {
 protected:
  StateMachines() { Load(""); }
  void Do(const std::string& body, const char* id = "m") {
    RunWithPair(std::string("<do type=\"statemachine\" id=\"") + id + "\">" + body + "</do>", nullptr, nullptr);
  }
  std::string Stored(const char* id = "m") { return Var(std::string("statemachine_") + id)->GetString(); }
};

TEST_F(StateMachines, TheQueueLivesInItsVariable) {
  Do("");
  EXPECT_EQ(Stored(), "|none|") << "a fresh machine";
  Do("<switch state=\"A\"/>");
  EXPECT_EQ(Stored(), "|none|A|");
  Do("<switch state=\"A\"/>");
  EXPECT_EQ(Stored(), "|none|A|") << "no switch to the state the queue ends with";
  Do("<switch state=\"A\" conditional=\"A\"/>");
  EXPECT_EQ(Stored(), "|none|A|A|") << "a conditional that holds switches again";
  Do("<init/>");
  EXPECT_EQ(Stored(), "|none|");

  Var("statemachine_m")->SetString("broken");
  Do("<switch state=\"B\"/>");
  EXPECT_EQ(Stored(), "|none|B|") << "a damaged queue starts afresh";
  Do("<switch state=\"C\"/>", "other");
  EXPECT_EQ(Stored("other"), "|none|C|") << "machines are apart by id";
  RunWithPair("<do type=\"statemachine\"><switch state=\"X\"/></do>", nullptr, nullptr);
  EXPECT_EQ(Var("statemachine_")->GetString(), "|none|X|") << "no id";
}

TEST_F(StateMachines, ConditionalsCombineLeftToRight) {
  struct Case {
    const char* conditional;
    const char* newest;
    bool switches;
  };
  const Case cases[] = {
      {"A|B", "A", true},    {"A|B", "B", true},    {"A|B", "C", false},   {"!A&!B", "C", true},
      {"!A&!B", "A", false}, {"A|B&C", "A", false}, {"A|B&C", "C", false}, {"A&B|C", "C", true},
      {"A|", "A", false},    {"|A", "A", true},     {"A||B", "B", true},   {"!A", "A", false},
  };
  for (const Case& c : cases) {
    Var("statemachine_m")->SetString(std::string("|") + c.newest + "|");
    Do(std::string("<switch state=\"N\" conditional=\"") + c.conditional + "\"/>");
    EXPECT_EQ(Stored() == std::string("|") + c.newest + "|N|", c.switches)
        << c.conditional << " with " << c.newest << " -> " << Stored();
  }
}

TEST_F(StateMachines, ExitsEntriesAndCoreInOrder) {
  const std::string cases =
      "<cmp type=\"statemachine\" id=\"m\">"
      "<case state=\"B\" stage=\"core\">" +
      Step(9) +
      "</case>"
      "<case state=\"A\" stage=\"in\">" +
      Step(2) +
      "</case>"
      "<case state=\"none\" stage=\"out\">" +
      Step(1) +
      "</case>"
      "<case state=\"A\" stage=\"out\">" +
      Step(3) +
      "</case>"
      "<case state=\"B\" stage=\"in\">" +
      Step(4) +
      "</case>"
      "<case state=\"B\" stage=\"core\">" +
      Step(8) +
      "</case>"
      "</cmp>";
  Do("<switch state=\"A\"/><switch state=\"B\"/>");
  RunWithPair(cases, nullptr, nullptr);
  // Within a transition the cases run in document order: A's entry comes
  // before none's exit.
  EXPECT_EQ(Int("order"), 21349) << "the first core case only";
  EXPECT_EQ(Stored(), "A|B|");
  Var("order")->SetInt(0);
  RunWithPair(cases, nullptr, nullptr);
  EXPECT_EQ(Int("order"), 9) << "resting in B: only the core case";
}

TEST_F(StateMachines, ASwitchInsideAnActionIsWorkedOffAtOnce) {
  Do("<switch state=\"A\"/>");
  RunWithPair(
      "<cmp type=\"statemachine\" id=\"m\">"
      "<case state=\"A\" stage=\"in\">" +
          Step(1) +
          "<do type=\"statemachine\" id=\"m\"><switch state=\"B\"/></do></case>"
          "<case state=\"A\" stage=\"out\">" +
          Step(2) +
          "</case>"
          "<case state=\"B\" stage=\"in\">" +
          Step(3) +
          "</case>"
          "<case state=\"B\" stage=\"core\">" +
          Step(4) +
          "</case>"
          "</cmp>",
      nullptr, nullptr);
  EXPECT_EQ(Int("order"), 1234);
  EXPECT_EQ(Stored(), "A|B|");
}

}  // namespace

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "script/script_test_support.h"
#include "script/script_values.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class VariableCommands : public ScriptFixture {
 protected:
  VariableCommands() { Load(""); }

  int32_t Run(const std::string& text) {
    m_document.Clear();
    EXPECT_EQ(m_document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    return script->runCommand(m_document.RootElement());
  }
  int32_t RunFast(const std::string& text) {
    m_document.Clear();
    EXPECT_EQ(m_document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    return script->runFastCommand(m_document.RootElement());
  }
  int32_t Do(const std::string& children) { return Run("<do type=\"variable\">" + children + "</do>"); }
  // A comparison whose matching children add 1 to "hits".
  int32_t Cmp(const std::string& children) { return Run("<cmp type=\"variable\">" + children + "</cmp>"); }

 private:
  tinyxml2::XMLDocument m_document;
};

const std::string kHit = Add("hits");

TEST_F(VariableCommands, ChangesAsATable) {
  struct Case {
    const char* name;
    std::function<void(cVariable*)> before;
    std::string children;
    VAR_TYPE type;
    float value;
  };
  auto integer = [](int32_t n) { return [n](cVariable* v) { v->SetInt(n); }; };
  const std::vector<Case> cases = {
      {"set", integer(0), "<set id=\"X\" value=\"2*3+0.5\"/>", VAR_FLOAT, 6.5f},
      {"add turns an integer float", integer(3), "<add id=\"X\" value=\"2\"/>", VAR_FLOAT, 5.0f},
      {"sub", integer(3), "<sub id=\"X\" value=\"0.5\"/>", VAR_FLOAT, 2.5f},
      {"mul", integer(3), "<mul id=\"X\" value=\"-2\"/>", VAR_FLOAT, -6.0f},
      {"div", integer(3), "<div id=\"X\" value=\"4\"/>", VAR_FLOAT, 0.75f},
      {"div by 0 changes nothing", integer(3), "<div id=\"X\" value=\"0\"/>", VAR_INT, 3.0f},
      {"mod", [](cVariable* v) { v->SetFloat(7.5f); }, "<mod id=\"X\" value=\"2\"/>", VAR_FLOAT, 1.5f},
      {"mod of a negative", integer(-7), "<mod id=\"X\" value=\"3\"/>", VAR_FLOAT, -1.0f},
      {"value from a variable", integer(1), "<add id=\"X\" value=\"${Y}\"/>", VAR_FLOAT, 11.0f},
      {"no id: skipped", integer(3), "<set value=\"9\"/><add value=\"9\"/>", VAR_INT, 3.0f},
      {"unknown tag: ignored", integer(3), "<inc id=\"X\" value=\"9\"/>", VAR_INT, 3.0f},
      {"in document order", integer(0),
       "<set id=\"X\" value=\"2\"/><mul id=\"X\" value=\"5\"/><sub id=\"X\" value=\"1\"/>", VAR_FLOAT, 9.0f},
  };
  Var("Y")->SetInt(10);
  for (const Case& c : cases) {
    cVariable* x = Var("X");
    c.before(x);
    EXPECT_EQ(Do(c.children), 1) << c.name;
    EXPECT_EQ(x->GetType(), c.type) << c.name;
    EXPECT_FLOAT_EQ(x->GetFloat(), c.value) << c.name;
  }
}

TEST_F(VariableCommands, SaveWithResetThenLoad) {
  Var("X")->SetInt(7);
  Do("<save id=\"X\" reset=\"true\"/>");
  EXPECT_EQ(Int("X_BACKUP"), 7);
  EXPECT_EQ(Int("X"), 0);
  Do("<load id=\"X\"/>");
  EXPECT_EQ(Int("X"), 7);

  // Without "reset" exactly "true" the variable stays; text and type travel too.
  Var("T")->SetString("text");
  Do("<save id=\"T\" reset=\"TRUE\"/><save id=\"\"/><load/>");
  EXPECT_EQ(Var("T_BACKUP")->GetType(), VAR_STRING);
  EXPECT_EQ(Var("T_BACKUP")->GetString(), "text");
  EXPECT_EQ(Var("T")->GetString(), "text");
  EXPECT_FALSE(kernel->m_variableTable->Exists("_BACKUP"));
}

TEST_F(VariableCommands, SetLogsTheIntegerAndTheFloat) {
  LogCapture log(LOG_INFO);
  Do("<set id=\"X\" value=\"1.5\"/>");
  EXPECT_EQ(Int("X"), 1);
  EXPECT_FLOAT_EQ(Float("X"), 1.5f);
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "[   INFO][        XMLEventBase]Variable [X] set to [1][1.50]\n"), 1u) << lines;
}

// The generator as written out: xorshift64* with arithmetic shifts.
int64_t Reference(int64_t& state) {
  uint64_t x = static_cast<uint64_t>(state);
  x ^= static_cast<uint64_t>(static_cast<int64_t>(x) >> 12);
  x ^= x << 25;
  x ^= static_cast<uint64_t>(static_cast<int64_t>(x) >> 27);
  state = static_cast<int64_t>(x * 0x2545F4914F6CDD1DULL);
  return state;
}

TEST_F(VariableCommands, RandomDrawsOnceFromTheSeedAndOnceFromATemporaryGenerator) {
  int64_t state = -123456789;
  script->getRandomSeed().m_state = state;
  for (int draw = 0; draw < 200; ++draw) {
    const bool reversed = draw % 2 == 1;
    Do(reversed ? "<random id=\"R\" min=\"6\" max=\"1\"/>" : "<random id=\"R\" min=\"1\" max=\"6.9\"/>");
    int64_t temporary = Reference(state);
    const int64_t x = Reference(temporary);
    const uint64_t magnitude = x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    const int64_t expected = (reversed ? 6 : 1) + static_cast<int64_t>(magnitude % 6);
    ASSERT_EQ(Int("R"), expected) << draw;
    if (reversed) {
      EXPECT_GE(Int("R"), 6);
      EXPECT_LE(Int("R"), 11);
    } else {
      EXPECT_GE(Int("R"), 1);
      EXPECT_LE(Int("R"), 6);
    }
  }
  EXPECT_EQ(script->getRandomSeed().m_state, state);
  EXPECT_EQ(Var("R")->GetType(), VAR_INT);
}

TEST_F(VariableCommands, ComparisonsAsATable) {
  struct Case {
    const char* name;
    int32_t v;
    std::string children;
    int32_t hits;
  };
  const std::vector<Case> cases = {
      {">= acts as >", 5, "<case id=\"V\" type=\"&gt;=\" value=\"5\">" + kHit + "</case>", 0},
      {">", 6, "<case id=\"V\" type=\"&gt;\" value=\"5\">" + kHit + "</case>", 1},
      {"<", 4, "<case id=\"V\" type=\"&lt;\" value=\"5\">" + kHit + "</case>", 1},
      {"<=", 5, "<case id=\"V\" type=\"&lt;=\" value=\"5\">" + kHit + "</case>", 0},
      {"!", 4, "<case id=\"V\" type=\"!=\" value=\"5\">" + kHit + "</case>", 1},
      {"= by default", 5, "<case id=\"V\" value=\"5.9\">" + kHit + "</case>", 1},
      {"unknown operator holds", 1, "<case id=\"V\" type=\"?\" value=\"5\">" + kHit + "</case>", 1},
      {"case without id", 5, "<case value=\"5\">" + kHit + "</case>", 0},
      {"two matching cases both run", 5,
       "<case id=\"V\" value=\"5\">" + kHit + "</case><case id=\"V\" type=\"&gt;\" value=\"1\">" + kHit + "</case>", 2},
      {"break in the first stops the second", 5,
       "<case id=\"V\" value=\"5\">" + kHit + "<break/></case><case id=\"V\" value=\"5\">" + kHit + "</case>", 1},
      {"cases matches once", 3, "<cases id=\"V\" value=\"1,3,5,3\">" + kHit + "</cases>", 1},
      {"cases without match", 4, "<cases id=\"V\" value=\"1,3,5\">" + kHit + "</cases>", 0},
      {"cases skips bad pieces", 3, "<cases id=\"V\" value=\"x,99999999999, +3 apples\">" + kHit + "</cases>", 1},
      {"cases negative", -2, "<cases id=\"V\" value=\"-2\">" + kHit + "</cases>", 1},
      {"cases without value", 3, "<cases id=\"V\">" + kHit + "</cases>", 0},
      {"a failing if stops later cases", 5,
       "<case id=\"V\" value=\"5\">" + kHit +
           "</case><if id=\"V\" type=\"&gt;\" value=\"5\"/><case id=\"V\" value=\"5\">" + kHit + "</case>",
       1},
      {"a holding if goes on", 5, "<if id=\"${NAME}\" value=\"5\"/><case id=\"V\" value=\"5\">" + kHit + "</case>", 1},
      {"command children run", 0, kHit + kHit, 2},
  };
  Var("NAME")->SetString("V");
  for (const Case& c : cases) {
    Var("hits")->SetInt(0);
    Var("V")->SetInt(c.v);
    EXPECT_EQ(Cmp(c.children), 1) << c.name;
    EXPECT_EQ(Int("hits"), c.hits) << c.name;
  }

  // Floats compare as floats, integers as integers.
  Var("F")->SetFloat(2.5f);
  Var("hits")->SetInt(0);
  Cmp("<casef id=\"F\" type=\"&gt;\" value=\"2.4\">" + kHit + "</casef><case id=\"F\" value=\"2\">" + kHit + "</case>");
  EXPECT_EQ(Int("hits"), 2);

  // A "return" passes on; an empty comparison is done.
  EXPECT_EQ(Cmp("<case id=\"V\" value=\"0\"><return/></case>"), -1);
  EXPECT_EQ(Cmp("<return/>" + kHit), -1);
  EXPECT_EQ(script->cmpVariable(nullptr), 1);
}

TEST_F(VariableCommands, FastComparisonRunsOnlyTheShortList) {
  Var("V")->SetInt(1);
  EXPECT_EQ(RunFast("<cmp type=\"variable\"><case id=\"V\" value=\"1\">" + kHit +
                    "</case><switch type=\"root\"><set id=\"fast\"/></switch>" + kHit + "<break/>" + kHit + "</cmp>"),
            1);
  EXPECT_EQ(Int("hits"), 2);
  EXPECT_EQ(script->getRoot(), "standard");
  EXPECT_EQ(Cmp("<switch type=\"root\"><set id=\"full\"/></switch>"), 1);
  EXPECT_EQ(script->getRoot(), "full");
}

TEST_F(VariableCommands, ListIntegersParseLikeTheScriptsWriteThem) {
  EXPECT_EQ(ParseListInteger("42"), 42);
  EXPECT_EQ(ParseListInteger("  -7x"), -7);
  EXPECT_EQ(ParseListInteger("+2147483647"), 2147483647);
  EXPECT_EQ(ParseListInteger("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseListInteger("2147483648"), std::nullopt);
  EXPECT_EQ(ParseListInteger("-2147483649"), std::nullopt);
  EXPECT_EQ(ParseListInteger(""), std::nullopt);
  EXPECT_EQ(ParseListInteger(" - 1"), std::nullopt);
  EXPECT_EQ(ParseListInteger("x1"), std::nullopt);
}

TEST_F(VariableCommands, ScoreGoesToTheDisplayWithTheBallFactor) {
  RecordingDisplay display;
  BPhysis_Object* ball0 = Ball("ball0");
  BPhysis_Object* ball1 = Ball("ball1");
  BPhysis_Object* target = Box("target");

  // Without a display nothing happens.
  Run("<add type=\"score\" value=\"10\"/>");

  script->setDMD(&display);
  script->setBall(0, ball0);
  script->setBall(1, ball1);
  Var("m")->SetInt(3);
  Var("eBallScore[1]")->SetInt(2);
  Var("eBallScore[0]")->SetInt(5);

  script->setCollided(ball1, target);
  EXPECT_EQ(Run("<add type=\"score\" value=\"1000\" mulvariable=\"m\"/>"), 1);
  script->setCollided(ball0, target);
  Run("<add type=\"score\" value=\"${m}*100\" force=\"true\"/>");
  // No ball hit: factor 1, also while ball slot 2 is empty.
  script->setCollided(nullptr, nullptr);
  Run("<add type=\"score\" value=\"7.9\" force=\"maybe\"/>");
  script->setCollided(target, nullptr);
  Run("<add type=\"score\" value=\"6000000000\"/>");

  ASSERT_EQ(display.scores.size(), 4u);
  EXPECT_EQ(display.scores[0].points, 3000);
  EXPECT_EQ(display.scores[0].multiplier, 2);
  EXPECT_FALSE(display.scores[0].force);
  EXPECT_EQ(display.scores[1].points, 300);
  EXPECT_EQ(display.scores[1].multiplier, 5);
  EXPECT_TRUE(display.scores[1].force);
  EXPECT_EQ(display.scores[2].points, 7);
  EXPECT_EQ(display.scores[2].multiplier, 1);
  EXPECT_FALSE(display.scores[2].force);
  EXPECT_EQ(display.scores[3].points, 6000000000);
  EXPECT_EQ(display.scores[3].multiplier, 1);
}

TEST_F(VariableCommands, CallpointRunsPointsById) {
  AddFile("p_events.xml", "<events/>");
  AddFile("p_point.xml",
          "<points><standard><point id=\"a\"><do type=\"variable\"><add id=\"a\" value=\"1\"/></do></point>"
          "<point id=\"b\"><do type=\"variable\"><add id=\"b\" value=\"1\"/></do></point></standard></points>");
  script = std::make_unique<XMLEventBase>(kernel, "p");
  EXPECT_EQ(Run("<do type=\"callpoint\"><call id=\"b\"/><call/><other id=\"a\"/><call id=\"b\"/></do>"), 1);
  EXPECT_EQ(Int("a"), 0);
  EXPECT_EQ(Int("b"), 2);
}

}  // namespace

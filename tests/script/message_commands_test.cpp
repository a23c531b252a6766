#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "kernel/clock.h"
#include "kernel/event_control.h"
#include "script/mesh_events.h"
#include "script/script_test_support.h"
#include "support/log_capture.h"
#include "support/recording_screen.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class MessageCommands : public ScriptFixture {
 protected:
  MessageCommands() {
    kernel->m_eventControl = new cXEventControl(kernel);
    kernel->m_eventControl->AddEntry(new RecordingScreen("game", &received));
    kernel->m_clock = new cXClock();
  }
  ~MessageCommands() override {
    script.reset();
    delete kernel->m_eventControl;
    kernel->m_eventControl = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
  }

  int32_t Run(const std::string& text) {
    m_document.Clear();
    EXPECT_EQ(m_document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    return script->runCommand(m_document.RootElement());
  }

  std::vector<std::string> received;

 private:
  tinyxml2::XMLDocument m_document;
};

TEST_F(MessageCommands, SendsGoOutNowWithTheCollisionOrInOrderOnTheNextUpdate) {
  BPhysis_Object* ball = Box("ball", Mesh("b"));
  BPhysis_Object* target = Box("target", Mesh("t"));
  BPhysis_Object* bare = Box("bare");
  Load(Event("standard", "hit",
             "<do type=\"message\"><send id=\"game\" msg=\"later1\"/><send id=\"game\" withCollision=\"true\"/>"
             "<send id=\"game\" msg=\"later2\"/><send id=\"game\" msg=\"x\" withCollision=\"yes\"/>"
             "<send msg=\"nobody\"/><send id=\"game\"/></do>"));
  script->callEvent("hit", ball, target);
  EXPECT_EQ(received, std::vector<std::string>{"game.msg:COLL b t"});
  script->update(0.0f);
  EXPECT_EQ(received, (std::vector<std::string>{"game.msg:COLL b t", "game.msg:later1", "game.msg:later2"}));

  // Objects without a mesh give empty names.
  received.clear();
  script->callEvent("hit", ball, bare);
  script->callEvent("hit", nullptr, nullptr);
  EXPECT_EQ(received, (std::vector<std::string>{"game.msg:COLL b ", "game.msg:COLL  "}));
}

TEST_F(MessageCommands, LogLinesAreExpanded) {
  Load("");
  Var("who")->SetString("demo");
  LogCapture log(LOG_INFO);
  Run("<do type=\"message\"><log msg=\"hello ${who}\"/></do>");
  EXPECT_EQ(LogCapture::Count(log.Take(), "[   INFO][        XMLEventBase]hello demo\n"), 1u);
}

TEST_F(MessageCommands, CallsRunNowOrWaitInTheMeshEvents) {
  BPhysis_Object* ball = Ball("ball");
  BPhysis_Object* target = Box("target", Mesh("t"));
  RecordingDisplay display;
  Load(Event("standard", "now", "<add type=\"score\" value=\"1\"/>") +
       Event("standard", "outer", "<do type=\"call\"><call id=\"now\"/></do><add type=\"score\" value=\"2\"/>") +
       Event("standard", "cleared",
             "<do type=\"call\"><disable_collided/><call id=\"now\"/></do><add type=\"score\" value=\"3\"/>") +
       Event("standard", "timed",
             "<do type=\"call\"><call id=\"now\" timer=\"${delay}s\" timer_type=\"still_contact\"/></do>") +
       Event("standard", "timed_free",
             "<do type=\"call\"><disable_collided/><call id=\"now\" timer=\"2\" timer_type=\"still_contact\"/></do>") +
       Event("standard", "always",
             "<do type=\"call\"><timer_type value=\"still_contact\"/><call id=\"now\"/><timer value=\"1\"/>"
             "<timer_type value=\"always\"/></do>") +
       Event("standard", "nameless", "<do type=\"call\"><call/><timer value=\"0\"/></do>"));
  script->setDMD(&display);
  std::vector<std::pair<BPhysis_Object*, BPhysis_Object*>> pairs;
  display.onScore = [&] {
    BPhysis_Object* a = nullptr;
    BPhysis_Object* b = nullptr;
    script->getCollided(a, b);
    pairs.emplace_back(a, b);
  };

  // Nested at once, with the pair; without it the rest of the event sees none.
  script->callEvent("outer", ball, target);
  script->callEvent("cleared", ball, target);
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0], std::make_pair(ball, target));
  EXPECT_EQ(pairs[1], std::make_pair(ball, target));
  EXPECT_EQ(pairs[2].first, nullptr);
  EXPECT_EQ(pairs[3].first, nullptr);
  EXPECT_EQ(pairs[3].second, nullptr);

  // Timed: a still-contact call keeps the pair; without the pair it is dropped.
  XMLEventMeshBase* events = script->getMeshEvents();
  Var("delay")->SetFloat(0.5f);
  {
    LogCapture log(LOG_INFO);
    script->callEvent("timed", ball, target);
    EXPECT_EQ(events->getPendingCount(), 1u);
    script->callEvent("timed_free", ball, target);
    EXPECT_EQ(events->getPendingCount(), 1u);
    // Children in order: the last timer type wins, a "timer" child times it.
    script->callEvent("always", target, ball);
    EXPECT_EQ(events->getPendingCount(), 2u);
    script->callEvent("nameless", ball, target);
    EXPECT_EQ(events->getPendingCount(), 2u);
    EXPECT_EQ(LogCapture::Count(log.Take(), "Added List: now\n"), 3u);
  }

  // Without a touching pair the still-contact call dies; the other runs
  // after its second with its own pair.
  pairs.clear();
  events->process(0.5f);
  events->process(0.5f);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0], std::make_pair(target, ball));
}

TEST_F(MessageCommands, TimersDriveTheClockSlots) {
  Load("");
  cXClock* clock = kernel->m_clock;
  Run("<do type=\"timer\"><Set value=\"3\"/><Start value=\"10\"/><Type value=\"TYP_TIMER_DOWN\"/>"
      "<State value=\"ST_TIMER_RUNNING\"/><Flag value=\"FL_TIMER_FOREVER\"/><End value=\"20\"/></do>");
  EXPECT_FLOAT_EQ(clock->GetCountdownValue(3), 10.0f);
  EXPECT_FLOAT_EQ(clock->GetCountdownStart(3), 10.0f);
  EXPECT_FLOAT_EQ(clock->GetCountdownLength(3), 20.0f);
  EXPECT_EQ(clock->GetCountdownUserData(3), 1);
  EXPECT_EQ(clock->GetCountdownState(3), 3);
  EXPECT_EQ(clock->GetCountdownFlags(3), 5);

  // "Start" before any "Set" is ignored; unknown words change nothing.
  Run("<do type=\"timer\"><Start value=\"4\"/><Set value=\"5\"/><Type value=\"down\"/><Position value=\"2.5\"/>"
      "<Add_Position value=\"5\"/></do>");
  EXPECT_FLOAT_EQ(clock->GetCountdownStart(5), 0.0f);
  EXPECT_FLOAT_EQ(clock->GetCountdownValue(5), 7.5f);
  EXPECT_EQ(clock->GetCountdownUserData(5), 0);

  // "Reset" goes back to the start; a bad number ends the command.
  Run("<do type=\"timer\"><Set value=\"3\"/><Position value=\"1\"/><Reset/><Start value=\"x\"/><End "
      "value=\"9\"/></do>");
  EXPECT_FLOAT_EQ(clock->GetCountdownValue(3), 10.0f);
  EXPECT_FLOAT_EQ(clock->GetCountdownLength(3), 20.0f);
  Run("<do type=\"timer\"><SlowDown value=\"2\"/><Set value=\"nine\"/><SlowDown value=\"4\"/></do>");
  EXPECT_FLOAT_EQ(clock->GetTimeScale(), 2.0f);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kernel/event_control.h"
#include "script/detector_callback.h"
#include "script/event_index.h"
#include "script/lamps.h"
#include "script/script_test_support.h"
#include "support/log_capture.h"
#include "support/recording_screen.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

void ExpectAt(const VECTOR3& v, float x, float y, float z, const char* what) {
  EXPECT_FLOAT_EQ(v.x, x) << what;
  EXPECT_FLOAT_EQ(v.y, y) << what;
  EXPECT_FLOAT_EQ(v.z, z) << what;
}

using ScriptObject = ScriptFixture;

TEST_F(ScriptObject, InitRunsInItsOrder) {
  RecordingDebugServer server;
  GetScriptServices().debugServer = &server;
  LogCapture log(LOG_INFO);
  Load(Event("common", "first_init",
             "<do type=\"variable\"><set id=\"seenLamp\" value=\"${iDMDTimeLampID}\"/></do>"
             "<switch type=\"root\"><set id=\"changed\"/></switch>"));
  const std::string lines = log.Take();
  const size_t init = lines.find("[   INFO][        XMLEventBase]Init XMLEventBase\n");
  const size_t first = lines.find("Event Called: first_init (NULL) (NULL)\n");
  ASSERT_NE(init, std::string::npos) << lines;
  ASSERT_NE(first, std::string::npos) << lines;
  EXPECT_LT(init, first);

  // The lamp id is set before the event; "first_init" sees no balls yet.
  EXPECT_EQ(Int("seenLamp"), -1);
  EXPECT_EQ(Int("iDMDTimeLampID"), -1);
  EXPECT_EQ(script->getBalls(), std::vector<BPhysis_Object*>(3, nullptr));
  EXPECT_EQ(script->getRoot(), "changed");
  EXPECT_EQ(script->getCommonRoot(), "");
  EXPECT_FALSE(script->getVRMode());
  EXPECT_EQ(script->getPhysics(), nullptr);
  EXPECT_EQ(script->getDetectorCallback(), nullptr);
  EXPECT_EQ(script->getVariables(), kernel->m_variableTable);
  ASSERT_NE(script->getLamps(), nullptr);
  EXPECT_NE(script->getMeshEvents(), nullptr);
  EXPECT_NE(script->getMoveList(), nullptr);
  EXPECT_NE(script->getAnimList(), nullptr);

  XMLEventBase* made = script.get();
  script.reset();
  EXPECT_EQ(server.scripts, (std::vector<XMLEventBase*>{made, nullptr}));
}

TEST_F(ScriptObject, PhysicsAndBallsLink) {
  Load("");
  script->setPhysics(&world);
  EXPECT_EQ(script->getPhysics(), &world);
  ASSERT_NE(script->getDetectorCallback(), nullptr);
  EXPECT_EQ(script->getDetectorCallback()->getScript(), script.get());
  EXPECT_EQ(world.getDetectorCallback(), script->getDetectorCallback());
  EXPECT_EQ(script->getDetectorCallback()->world, &world);

  // The world does not keep the callback of a script that is gone.
  script.reset();
  EXPECT_EQ(world.getDetectorCallback(), nullptr);

  // Unlinking keeps the callback.
  Load("");
  script->setPhysics(&world);
  script->setPhysics(nullptr);
  EXPECT_EQ(script->getPhysics(), nullptr);
  EXPECT_NE(script->getDetectorCallback(), nullptr);

  BPhysis_Object* ball = Ball("ball4");
  script->setBall(4, ball);
  ASSERT_EQ(script->getBalls().size(), 5u);
  EXPECT_EQ(script->getBalls()[4], ball);
  EXPECT_EQ(script->getBalls()[3], nullptr);
}

TEST_F(ScriptObject, UpdateParksFreeBallsEveryStep) {
  Load(Event("standard", "Update", Add("updates")));
  BPhysis_Object* balls[3] = {Ball("b0"), Ball("b1"), Ball("b2")};
  for (uint32_t slot = 0; slot < 3; ++slot) {
    balls[slot]->setPosition(VECTOR3{1.0f, 2.0f, 3.0f});
    script->setBall(slot, balls[slot]);
  }
  Var("ball_usage[0]")->SetInt(0);
  Var("ball_usage[1]")->SetInt(1);
  Var("ball_usage[2]")->SetInt(2);

  for (int step = 0; step < 2; ++step) {
    balls[1]->setPosition(VECTOR3{5.0f, 5.0f, 5.0f});
    balls[1]->setLinearVelocity(VECTOR3{1.0f, 1.0f, 1.0f});
    script->update(1.0f / 30.0f);
    ExpectAt(Position(balls[1]), 0.0f, -100.0f, 20.0f, "parked");
    ExpectAt(Velocity(balls[1]), 0.0f, 0.0f, 0.0f, "parked velocity");
  }
  EXPECT_EQ(Int("updates"), 2);
  ExpectAt(Position(balls[0]), 1.0f, 2.0f, 3.0f, "usage 0");
  ExpectAt(Position(balls[2]), 1.0f, 2.0f, 3.0f, "usage 2");
}

TEST_F(ScriptObject, UpdateFollowsTheDisplayTimerLamp) {
  Load("");
  script->update(0.0f);
  EXPECT_EQ(Int("iDMDTimer"), -1);

  script->getLamps()->getLamp(5)->timer = 2.5f;
  Var("iDMDTimeLampID")->SetInt(5);
  script->update(0.0f);
  EXPECT_EQ(Var("iDMDTimer")->GetType(), VAR_FLOAT);
  EXPECT_FLOAT_EQ(Float("iDMDTimer"), 2.5f);

  Var("iDMDTimeLampID")->SetInt(999);  // no such lamp
  script->update(0.0f);
  EXPECT_EQ(Int("iDMDTimer"), -1);

  Var("iDMDTimeLampID")->SetInt(-1);
  script->update(0.0f);
  EXPECT_EQ(Var("iDMDTimer")->GetType(), VAR_INT);
  EXPECT_EQ(Int("iDMDTimer"), -1);
}

TEST_F(ScriptObject, QueuedMessagesArriveInOrderOnTheNextUpdate) {
  std::vector<std::string> received;
  kernel->m_eventControl = new cXEventControl(kernel);
  kernel->m_eventControl->AddEntry(new RecordingScreen("game", &received));
  Load("");
  script->queueMessage("game", "first");
  script->queueMessage("nobody", "lost");
  script->queueMessage("game", "second");
  EXPECT_TRUE(received.empty());
  script->update(0.0f);
  EXPECT_EQ(received, (std::vector<std::string>{"game.msg:first", "game.msg:second"}));
  script->update(0.0f);
  EXPECT_EQ(received.size(), 2u);
  script.reset();
  delete kernel->m_eventControl;
  kernel->m_eventControl = nullptr;
}

TEST_F(ScriptObject, MusicEndEventFiresOnceAfterTheMusicStops) {
  RecordingSound sound;
  GetScriptServices().sound = &sound;
  Load(Event("standard", "music_done", Add("done")));
  script->setMusicEndEvent("music_done");
  script->update(0.0f);
  sound.state = 5;  // paused is not stopped
  script->update(0.0f);
  EXPECT_EQ(Int("done"), 0);
  sound.state = 6;
  script->update(0.0f);
  script->update(0.0f);
  EXPECT_EQ(Int("done"), 1);

  // Without sound the event waits.
  GetScriptServices().sound = nullptr;
  script = std::make_unique<XMLEventBase>(kernel, "t");
  script->setMusicEndEvent("music_done");
  script->update(0.0f);
  EXPECT_EQ(Int("done"), 1);
}

TEST_F(ScriptObject, ResetForANewGame) {
  RecordingCamera camera;
  RecordingSound sound;
  sound.state = 6;
  GetScriptServices().sound = &sound;
  Load(Event("standard", "m", Add("m")));
  BPhysis_Object* ball0 = Ball("b0");
  BPhysis_Object* ball1 = Ball("b1");
  ball1->setLinearVelocity(VECTOR3{3.0f, 3.0f, 3.0f});
  script->setBall(0, ball0);
  script->setBall(1, ball1);
  script->setTableCamera(&camera);
  script->setCollided(ball0, ball1);
  script->setRoot("mission");
  script->setCommonRoot("M");
  script->setMusicEndEvent("m");
  script->getLamps()->getLamp(7)->status = LAMPS_ON;
  script->getLamps()->disableTimers();
  Var("ball_captive_ball[2]")->SetInt(1);
  Var("eAutoBallLaunch")->SetInt(1);

  script->resetGameVariables();

  ExpectAt(Position(ball0), 0.0f, 0.0f, 0.0f, "slot 0");
  ExpectAt(Position(ball1), 0.0f, 0.0f, 20.0f, "slot 1");
  ExpectAt(Velocity(ball1), 0.0f, 0.0f, 0.0f, "slot 1 velocity");
  uint32_t group = 0;
  uint32_t mask = 0;
  ball0->getCollisionBits(group, mask);
  EXPECT_EQ(group, 2u);
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(Int("ball_usage[0]"), 1);
  EXPECT_EQ(Int("ball_usage[1]"), 1);
  EXPECT_EQ(Int("ball_usage[2]"), 0);
  for (const char* name : {"ball_captive_ball[0]", "ball_captive_ball[1]", "ball_captive_ball[2]"}) {
    EXPECT_EQ(Int(name), 0) << name;
  }
  for (const char* name : {"ball_skin[0]", "ball_skin[1]", "ball_skin[2]"}) EXPECT_EQ(Int(name), -1) << name;
  EXPECT_EQ(Int("iDMDTimer"), -1);
  EXPECT_EQ(Int("eAutoBallLaunch"), 0);
  EXPECT_EQ(script->getRoot(), "standard");
  EXPECT_EQ(script->getCommonRoot(), "");
  BPhysis_Object* a = ball0;
  BPhysis_Object* b = ball0;
  script->getCollided(a, b);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(script->getLamps()->getLamp(7)->status, LAMPS_OFF);
  EXPECT_EQ(script->getLamps()->getTimersEnabled(), 1);
  EXPECT_EQ(camera.calls, std::vector<bool>{false});
  // The pending music-end event is dropped.
  script->update(0.0f);
  EXPECT_EQ(Int("m"), 0);
}

TEST_F(ScriptObject, PointsRunInTheFirstMatchingGroupOnce) {
  const std::string points =
      "<standard><point id=\"p\">" + Add("standard") + "</point><point id=\"p\">" + Add("twice") +
      "</point></standard>"
      "<common><point id=\"p\">" +
      Add("common") + "</point><point id=\"q\">" + Add("q") + "</point><other id=\"r\">" + Add("r") +
      "</other></common>"
      "<mission><point id=\"q\">" +
      Add("mission") + "</point><point id=\"r\">" + Add("r") + "</point></mission>";
  Load("", points);
  script->callPoint("p");
  script->callPoint("q");
  script->callPoint("r");
  script->callPoint(nullptr);
  EXPECT_EQ(Int("standard"), 1);
  EXPECT_EQ(Int("twice"), 0);
  EXPECT_EQ(Int("common"), 0);
  EXPECT_EQ(Int("q"), 1);
  EXPECT_EQ(Int("mission"), 0);
  EXPECT_EQ(Int("r"), 0);

  // With "mission" as root, "common" comes first in the document.
  script->setRoot("mission");
  script->callPoint("q");
  script->callPoint("p");
  EXPECT_EQ(Int("q"), 2);
  EXPECT_EQ(Int("mission"), 0);
  EXPECT_EQ(Int("common"), 1);

  // A table without "_point.xml" runs no points.
  cFileMan_MemData::UnregisterAll();
  Load("");
  script->callPoint("p");
  EXPECT_EQ(Int("standard"), 1);
}

TEST_F(ScriptObject, EventsFromTwoThreadsSerialise) {
  // Each firing marks itself busy for a while; an overlap would be seen.
  Load(Event("standard", "work",
             "<cmp type=\"variable\"><case id=\"busy\" value=\"1\">" + Add("overlap") +
                 "</case></cmp><do type=\"variable\"><set id=\"busy\" value=\"1\"/></do>"
                 "<for variable=\"i\" from=\"0\" to=\"20\">" +
                 Add("counter") + "</for><do type=\"variable\"><set id=\"busy\" value=\"0\"/></do>"));
  constexpr int kFirings = 200;
  auto fire = [this] {
    for (int n = 0; n < kFirings; ++n) script->callEvent("work", nullptr, nullptr);
  };
  std::thread first(fire);
  std::thread second(fire);
  first.join();
  second.join();
  EXPECT_EQ(Int("overlap"), 0);
  EXPECT_EQ(Int("counter"), 2 * kFirings * 21);
}

TEST_F(ScriptObject, NestedEventsSeeTheirOwnPair) {
  RecordingDisplay display;
  Load(Event("standard", "outer", "<add type=\"score\" value=\"1\"/>") +
       Event("standard", "inner", "<add type=\"score\" value=\"2\"/>"));
  script->setDMD(&display);
  BPhysis_Object* a = Box("a");
  BPhysis_Object* b = Box("b");
  BPhysis_Object* c = Box("c");
  BPhysis_Object* d = Box("d");
  std::vector<std::pair<BPhysis_Object*, BPhysis_Object*>> seen;
  auto record = [&] {
    BPhysis_Object* x = nullptr;
    BPhysis_Object* y = nullptr;
    script->getCollided(x, y);
    seen.emplace_back(x, y);
  };
  display.onScore = [&] {
    record();
    if (display.scores.back().points == 1) {
      script->callEvent("inner", c, d);
      record();
    }
  };
  script->callEvent("outer", a, b);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(a, b));
  EXPECT_EQ(seen[1], std::make_pair(c, d));
  EXPECT_EQ(seen[2], std::make_pair(a, b));
  record();
  EXPECT_EQ(seen[3], std::make_pair(static_cast<BPhysis_Object*>(nullptr), static_cast<BPhysis_Object*>(nullptr)));
}

TEST_F(ScriptObject, DemoScriptLoadsAndScores) {
  AddDemoScript();
  std::vector<std::string> received;
  kernel->m_eventControl = new cXEventControl(kernel);
  kernel->m_eventControl->AddEntry(new RecordingScreen("game", &received));
  Var("eBallScore[0]")->SetInt(0);
  script = std::make_unique<XMLEventBase>(kernel, "script/demo/demo");
  ASSERT_EQ(script->getDocuments().size(), 1u);
  EXPECT_EQ(Int("eBallScore[0]"), 1);
  for (const char* group : {"common", "standard", "demo"}) {
    EXPECT_NE(script->getEventIndex()->findGroup(group), nullptr) << group;
  }

  script->setRoot("demo");
  script->fireEvent("demo");
  Var("eBallScore[0]")->SetInt(7);
  Var("eTilt")->SetInt(1);
  Var("eBonusTilt")->SetInt(1);
  script->fireEvent("NEW_GAME");
  EXPECT_EQ(script->getRoot(), "standard");
  EXPECT_EQ(Int("eBall"), 1);
  EXPECT_EQ(Int("eTilt"), 0);
  EXPECT_EQ(Int("eBonusTilt"), 0);
  EXPECT_EQ(Int("eBallScore[0]"), 1);

  // Hits score through the points, times the ball's factor.
  RecordingDisplay display;
  script->setDMD(&display);
  script->setPhysics(&world);
  BPhysis_Object* ball = Ball("ball0");
  script->setBall(0, ball);
  Var("ball_usage[0]")->SetInt(0);
  for (const char* name : {"bumper1", "bumper2", "bumper3", "sling_left", "sling_right", "target1", "target2",
                           "rollover1", "rollover2", "wall"}) {
    script->getDetectorCallback()->addContact(ball, Box(name), sContactPair());
    script->getDetectorCallback()->update(1.0f / 360.0f, 1.0f);
  }
  std::vector<int64_t> points;
  for (const RecordingDisplay::Score& score : display.scores) {
    EXPECT_EQ(score.multiplier, 1);
    points.push_back(score.points);
  }
  // Both targets lit: the jackpot.
  EXPECT_EQ(points, (std::vector<int64_t>{100, 100, 100, 10, 10, 500, 500, 5000, 50, 50}));

  script->fireEvent("game_over");
  EXPECT_EQ(script->getRoot(), "demo");
  EXPECT_TRUE(received.empty());
  script->update(1.0f / 30.0f);
  EXPECT_EQ(received, std::vector<std::string>{"game.msg:end_game"});
  script.reset();
  delete kernel->m_eventControl;
  kernel->m_eventControl = nullptr;
}

}  // namespace

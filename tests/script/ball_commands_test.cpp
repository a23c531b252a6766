// The ball commands over three slots (the third empty) and their guard.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "script/detector_callback.h"
#include "script/mesh_event.h"
#include "script/mesh_events.h"
#include "script/script_test_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::scripttest;
using tablephy_test::Near;

namespace {

class BallCommands : public ScriptFixture {
 protected:
  BallCommands() {
    Load(Event("standard", "unused", ""));
    script->setPhysics(&world);
    for (int slot = 0; slot < 2; ++slot) {
      balls[slot] = Ball("ball" + std::to_string(slot));
      balls[slot]->setPosition({5.0f + static_cast<float>(slot), 1, 2});
      balls[slot]->setLinearVelocity({1, 2, 3});
      script->setBall(static_cast<uint32_t>(slot), balls[slot]);
    }
    SetUsage(0, 0, 0);
  }

  int32_t Run(const std::string& text, BPhysis_Object* a = nullptr, BPhysis_Object* b = nullptr) {
    return RunWithPair(text, a, b);
  }
  int32_t DoBall(const std::string& children, BPhysis_Object* a = nullptr, BPhysis_Object* b = nullptr) {
    return Run("<do type=\"ball\">" + children + "</do>", a, b);
  }
  std::pair<BPhysis_Object*, BPhysis_Object*> Pair() {
    std::pair<BPhysis_Object*, BPhysis_Object*> pair;
    script->getCollided(pair.first, pair.second);
    return pair;
  }
  using Objects = std::pair<BPhysis_Object*, BPhysis_Object*>;
  static Objects P(BPhysis_Object* a, BPhysis_Object* b) { return {a, b}; }
  static Objects Both(BPhysis_Object* ball) { return {ball, ball}; }
  // A delay record made with the ball as its first object.
  void PendingFor(BPhysis_Object* ball) {
    XMLEventMeshEvent pending;
    pending.type = MESHEVENT_DELAY;
    pending.value = 5.0f;
    pending.name = "later";
    pending.ball = ball;
    script->getMeshEvents()->add(pending);
  }

  void SetUsage(int a, int b, int c) {
    const int values[3] = {a, b, c};
    for (int slot = 0; slot < 3; ++slot) Var(SlotVar("ball_usage[%d]", slot))->SetInt(values[slot]);
  }
  std::vector<int> Usage() {
    std::vector<int> usage;
    for (int slot = 0; slot < 3; ++slot) usage.push_back(Int(SlotVar("ball_usage[%d]", slot)));
    return usage;
  }
  static std::string SlotVar(const char* format, int slot) { return StringFormat(format, slot); }
  static std::pair<uint32_t, uint32_t> Bits(BPhysis_Object* ball) {
    uint32_t group = 99, mask = 99;
    ball->getCollisionBits(group, mask);
    return {group, mask};
  }

  XPhysis_Ball* balls[2] = {};
};

TEST_F(BallCommands, ResetParksEveryBallAndFreesItsSlot) {
  Var("ball_captive_ball[1]")->SetInt(1);
  Var("ball_skin[0]")->SetInt(4);
  Var("ball_usage[2]")->SetInt(1);
  DoBall("<reset/>", balls[0], balls[1]);
  EXPECT_EQ(Usage(), (std::vector<int>{1, 1, 0})) << "the empty third slot is not free";
  EXPECT_TRUE(Near(Position(balls[0]), {0, 0, 0}));
  EXPECT_TRUE(Near(Position(balls[1]), {0, 0, 20}));
  for (BPhysis_Object* ball : balls) {
    EXPECT_TRUE(Near(Velocity(ball), {0, 0, 0}));
    EXPECT_EQ(Bits(ball), std::make_pair(2u, 0u));
  }
  EXPECT_EQ(Int("ball_captive_ball[1]"), 1) << "captive, skin and pair are left alone";
  EXPECT_EQ(Int("ball_skin[0]"), 4);
  EXPECT_EQ(Pair(), P(balls[0], balls[1]));

  // Without captives: the captive slot keeps its ball where it is.
  SetUsage(0, 0, 0);
  balls[1]->setPosition({7, 1, 2});
  DoBall("<reset_wo_captive/>");
  EXPECT_EQ(Usage(), (std::vector<int>{1, 0, 0}));
  EXPECT_TRUE(Near(Position(balls[1]), {7, 1, 2}));
}

TEST_F(BallCommands, TakingTheFirstFreeSlotIntoPlay) {
  // None free: the pick is -1 and putting it in play clears the pair.
  Var("ball_get")->SetInt(5);
  DoBall("<getfirstfree/><level type=\"x\"/><get_to_set/>", balls[0], balls[1]);
  EXPECT_EQ(Int("ball_get"), -1);
  EXPECT_EQ(Pair(), Both(nullptr));
  EXPECT_EQ(Usage(), (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(kernel->m_variableTable->Exists("ball_usage[-1]_type")) << "no type for no slot";

  SetUsage(0, 1, 1);
  Var("ball_captive_ball[1]")->SetInt(1);
  Var("ball_name[1]")->SetString("old");
  Var("ball_skin[1]")->SetInt(3);
  Var("kind")->SetString("multi");
  DoBall("<getfirstfree/><level type=\"${kind}ball\"/><get_to_set/>");
  EXPECT_EQ(Int("ball_get"), -1);
  EXPECT_EQ(Usage(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(Var("ball_usage[1]_type")->GetString(), "multiball");
  EXPECT_EQ(Int("ball_captive_ball[1]"), 0);
  EXPECT_EQ(Var("ball_name[1]")->GetString(), "");
  EXPECT_EQ(Int("ball_skin[1]"), -1);
  EXPECT_EQ(Pair(), Both(balls[1]));
  EXPECT_EQ(Bits(balls[1]), std::make_pair(2u, 3u));

  // The free third slot has no ball: picked, but nothing goes into play.
  DoBall("<getfirstfree/><get_to_set/>", balls[0], balls[0]);
  EXPECT_EQ(Int("ball_get"), 2);
  EXPECT_EQ(Usage(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(Pair(), Both(balls[0]));
}

TEST_F(BallCommands, PickingBallsBySlot) {
  DoBall("<getcurrent/>", balls[1], balls[0]);
  EXPECT_EQ(Int("ball_get"), 1) << "the higher slot of the pair";
  DoBall("<getcurrent/>");
  EXPECT_EQ(Int("ball_get"), -1) << "empty slots belong to no pair";

  Var("ball_captive_ball[1]")->SetInt(1);
  struct Case {
    const char* command;
    std::pair<BPhysis_Object*, BPhysis_Object*> pair;  // left by the command, starting from (ball0, null)
  };
  const Case cases[] = {
      {"<get value=\"1.9\"/>", Both(balls[1])},        {"<get value=\"-1\"/>", {balls[0], nullptr}},
      {"<get value=\"3\"/>", {balls[0], nullptr}},  // the slot count
      {"<get value=\"2\"/>", {balls[0], nullptr}},  // empty
      {"<get_playable value=\"0\"/>", Both(balls[0])}, {"<get_playable value=\"1\"/>", Both(nullptr)},
      {"<get_captive value=\"1\"/>", Both(balls[1])},  {"<get_captive value=\"0\"/>", Both(nullptr)},
  };
  for (const Case& c : cases) {
    DoBall(c.command, balls[0], nullptr);
    EXPECT_EQ(Pair(), c.pair) << c.command;
  }
  SetUsage(0, 1, 0);
  DoBall("<get value=\"1\"/>", balls[0], nullptr);
  EXPECT_EQ(Pair(), P(balls[0], nullptr)) << "a free ball is not picked";
}

TEST_F(BallCommands, SizeMassAndDrawSizeOfThePairsBalls) {
  DoBall("<addsize size=\"0.5\" maxsize=\"1.2\"/>", balls[0], balls[0]);
  EXPECT_FLOAT_EQ(balls[0]->getSize(), 1.2f);
  DoBall("<addsize size=\"0.5\" maxsize=\"1.2\"/>", balls[0], balls[0]);
  EXPECT_FLOAT_EQ(balls[0]->getSize(), 1.2f);
  EXPECT_FLOAT_EQ(balls[1]->getSize(), 1.0f) << "only the pair's balls";

  DoBall("<setsize size=\"0.75\"/><setvisualsize size=\"2\"/><setmass value=\"3\"/>", balls[1], world.getEmptyObject());
  EXPECT_FLOAT_EQ(balls[1]->getSize(), 0.75f);
  EXPECT_FLOAT_EQ(balls[1]->getDrawSize(), 2.0f);
  EXPECT_FLOAT_EQ(balls[1]->getMass(), 3.0f);
  EXPECT_FLOAT_EQ(balls[0]->getDrawSize(), 1.0f);
}

TEST_F(BallCommands, NamesSkinsAndCaptivesOfThePlayingBall) {
  DoBall("<setname value=\"red\"/><setskin value=\"7\"/><set_to_captive_ball/>", balls[1]);
  EXPECT_EQ(Var("ball_name[1]")->GetString(), "red");
  EXPECT_EQ(Int("ball_skin[1]"), 7);
  EXPECT_EQ(Int("ball_captive_ball[1]"), 1);
  DoBall("<setskin/><set_to_normal_ball/><setname value=\"\"/>", balls[1]);
  EXPECT_EQ(Int("ball_skin[1]"), -1) << "no value stores -1";
  EXPECT_EQ(Int("ball_captive_ball[1]"), 0);
  EXPECT_EQ(Var("ball_name[1]")->GetString(), "red") << "an empty name changes nothing";

  DoBall("<search_to_set value=\"red\"/>");
  EXPECT_EQ(Pair(), Both(balls[1]));
  DoBall("<search_to_set value=\"blue\"/>", balls[0]);
  EXPECT_EQ(Pair(), P(balls[0], nullptr));

  // A free ball's slot is left alone.
  SetUsage(1, 0, 0);
  Var("ball_name[0]")->SetString("keep");
  DoBall("<setname value=\"green\"/><setskin value=\"2\"/>", balls[0]);
  EXPECT_EQ(Var("ball_name[0]")->GetString(), "keep");
  EXPECT_EQ(Int("ball_skin[0]"), 0);
}

TEST_F(BallCommands, CountersAndSpeed) {
  SetUsage(0, 1, 0);
  Var("ball_captive_ball[0]")->SetInt(1);
  Var("untouched")->SetInt(42);
  DoBall(
      "<counter variable=\"playing\"/><counter_wo_captive variable=\"normal\"/>"
      "<usable_counter variable=\"usable\"/><counter/><spd variable=\"speed\"/>",
      balls[0]);
  // Slot 0 in play (captive), slot 1 free, slot 2 empty: an empty slot's
  // usage reads 0 but no ball is in play there.
  EXPECT_EQ(Int("playing"), 1);
  EXPECT_EQ(Int("normal"), 0);
  EXPECT_EQ(Int("usable"), 2) << "not captive, in play or not";
  EXPECT_EQ(Int("untouched"), 42);
  EXPECT_NEAR(Float("speed"), std::sqrt(14.0f), 1e-5f);
}

TEST_F(BallCommands, UnfreeTakesTheBallOutOfPlay) {
  PendingFor(balls[0]);
  c_XMLPhy_detector_callback* detector = script->getDetectorCallback();
  BPhysis_Object* target = Box("target");
  detector->getEventTable().touch(balls[0], target);
  detector->impactLevel = 3.0f;
  Var("ball_name[0]")->SetString("red");
  Var("ball_captive_ball[0]")->SetInt(1);

  DoBall("<unfree/><spd variable=\"after\"/>", balls[0], target);
  EXPECT_EQ(Usage(), (std::vector<int>{1, 0, 0}));
  EXPECT_TRUE(Near(Position(balls[0]), {0, 0, 0}));
  EXPECT_TRUE(Near(Velocity(balls[0]), {0, 0, 0}));
  EXPECT_EQ(Bits(balls[0]), std::make_pair(2u, 0u));
  EXPECT_EQ(script->getMeshEvents()->getPendingCount(), 0u);
  EXPECT_FALSE(detector->isTouching(balls[0], target)) << "its next contact fires again";
  EXPECT_EQ(detector->impactLevel, 0.0f);
  EXPECT_EQ(Pair(), Both(nullptr));
  EXPECT_EQ(Int("after"), 0) << "the pair is empty for the commands after it";
  EXPECT_EQ(Var("ball_name[0]")->GetString(), "");
  EXPECT_EQ(Int("ball_captive_ball[0]"), 0);
  EXPECT_EQ(Int("ball_skin[0]"), -1);
}

TEST_F(BallCommands, SetfreeFreesTheSlotWhereTheBallIs) {
  PendingFor(balls[1]);
  for (const char* bad : {"<setfree/>", "<setfree value=\"x\"/>", "<setfree value=\"2\"/>", "<setfree value=\"3\"/>"}) {
    DoBall(bad, balls[0], nullptr);
    EXPECT_EQ(Usage(), (std::vector<int>{0, 0, 0})) << bad;
  }
  DoBall("<setfree value=\"1\"/>", balls[0], nullptr);
  EXPECT_EQ(Usage(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(Bits(balls[1]), std::make_pair(2u, 0u));
  EXPECT_TRUE(Near(Position(balls[1]), {6, 1, 2})) << "neither moved nor stopped";
  EXPECT_TRUE(Near(Velocity(balls[1]), {1, 2, 3}));
  EXPECT_EQ(script->getMeshEvents()->getPendingCount(), 1u) << "its mesh events stay";
  EXPECT_EQ(Pair(), Both(nullptr));
}

TEST_F(BallCommands, OneBallGuard) {
  const std::string guarded = "<cmp type=\"ball\"><if/><if type=\"ONE_BALL\"/>" + Add("ran") + "</cmp>";
  SetUsage(1, 1, 0);
  EXPECT_EQ(Run(guarded), 1);
  EXPECT_EQ(Int("ran"), 1);
  SetUsage(1, 0, 0);
  EXPECT_EQ(Run(guarded), 1);
  EXPECT_EQ(Int("ran"), 1) << "one free ball or none: nothing after the guard runs";

  // Other children are dispatched: "return" ends the event, "break" only the comparison.
  EXPECT_EQ(Run("<cmp type=\"ball\"><return/>" + Add("ran") + "</cmp>"), -1);
  EXPECT_EQ(Run("<cmp type=\"ball\"><break/>" + Add("ran") + "</cmp>"), 1);
  EXPECT_EQ(Int("ran"), 1);
}

}  // namespace

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "model/object_entry.h"
#include "model/render_state.h"
#include "script/detector_callback.h"
#include "script/detector_entry.h"
#include "script/mesh_event.h"
#include "script/mesh_events.h"
#include "script/script_test_support.h"
#include "support/log_capture.h"
#include "tablephy/physics_joint.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

using ContactTable = ScriptFixture;

TEST_F(ContactTable, PairsLiveForTwoTenthsAfterTheirLastTouch) {
  BPhysis_Object* ball = Box("ball");
  BPhysis_Object* target = Box("target");
  BPhysis_Object* other = Box("other");
  cDetectorEntry table;
  EXPECT_FALSE(table.touch(nullptr, target));
  EXPECT_FALSE(table.touch(ball, nullptr));
  ASSERT_TRUE(table.touch(ball, target));
  EXPECT_FLOAT_EQ(table.getTime(ball, target), 0.2f);
  EXPECT_FALSE(table.contains(target, ball));  // pairs are ordered

  table.update(0.1f, 1.0f);
  EXPECT_TRUE(table.contains(ball, target));
  EXPECT_TRUE(table.isTouching(ball, target, 0.05f));
  EXPECT_FALSE(table.isTouching(ball, target, 0.15f));
  table.update(0.1f, 1.0f);
  EXPECT_FALSE(table.contains(ball, target));
  EXPECT_FLOAT_EQ(table.getTime(ball, target), 0.0f);

  // The step is dt / scale; a touch restores the full time.
  table.touch(ball, target);
  table.update(0.1f, 2.0f);
  table.touch(ball, target);
  table.update(0.15f, 1.0f);
  EXPECT_TRUE(table.contains(ball, target));

  LogCapture log(LOG_INFO);
  table.touch(target, other);
  table.touch(ball, other);
  table.reset(target);
  EXPECT_EQ(table.size(), 1u);
  table.reset(ball, target);  // absent: no line
  table.reset(ball, other);
  EXPECT_EQ(table.size(), 0u);
  table.touch(ball, other);
  table.reset();
  EXPECT_EQ(table.size(), 0u);
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "[   INFO][      cDetectorEntry]reset: target\n"), 2u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "]reset: ball other\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "]reset\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "reset"), 4u) << lines;
}

TEST(MeshEvent, DelaysClampToTheirValueAndUnknownTypesAreNeverMet) {
  XMLEventMeshEvent delay;
  delay.type = MESHEVENT_DELAY;
  delay.value = 0.5f;
  EXPECT_EQ(delay.update(0.2f), 0);
  EXPECT_EQ(delay.update(0.2f), 0);
  EXPECT_EQ(delay.update(0.2f), 1);
  EXPECT_FLOAT_EQ(delay.state, 0.5f);

  XMLEventMeshEvent now;
  now.type = MESHEVENT_DELAY_CONTACT;
  EXPECT_EQ(now.update(0.0f), 1);

  LogCapture log(LOG_FATAL);
  XMLEventMeshEvent odd;
  odd.type = 7;
  EXPECT_EQ(odd.update(1.0f), 0);
  EXPECT_EQ(LogCapture::Count(log.Take(), "[  FATAL][   XMLEventMeshEvent]unknow case\n"), 1u);
}

TEST(MeshEvent, FadesMoveTheOpacityInWholeSteps) {
  struct Case {
    const char* name;
    int32_t start;
    float step;
    int updates;  // at 60 per second
    int metAt;    // the update that completes it, 0 for none
    int32_t opacity;
    int32_t visible;
  };
  const std::vector<Case> cases = {
      // 3.33 a frame kept as 3: 237.3 on the 79th update passes 235.
      {"in by 200", 0, 200.0f, 100, 79, 255, 1},
      {"in by 30 never leaves 0", 0, 30.0f, 100, 0, 0, 0},
      {"out by 30 loses 1 a frame", 255, -30.0f, 5, 0, 250, 1},
      {"out by 300", 255, -300.0f, 100, 51, 0, 0},
  };
  for (const Case& c : cases) {
    NamedMesh mesh("lamp");
    sMeshRenderState::Write(mesh.RenderState->Opacity, c.start);
    XMLEventMeshEvent fade;
    fade.type = MESHEVENT_FADE;
    fade.mesh = &mesh;
    fade.value = c.step;
    int metAt = 0;
    for (int update = 1; update <= c.updates && metAt == 0; ++update) {
      if (fade.update(1.0f / 60.0f) == 1) metAt = update;
    }
    EXPECT_EQ(metAt, c.metAt) << c.name;
    EXPECT_EQ(mesh.RenderState->Opacity.load(), c.opacity) << c.name;
    EXPECT_EQ(mesh.RenderState->Visible.load(), c.visible) << c.name;
  }
  // At 1 or below the mesh is hidden before the fade completes.
  NamedMesh mesh("lamp");
  sMeshRenderState::Write(mesh.RenderState->Opacity, 2);
  XMLEventMeshEvent fade;
  fade.type = MESHEVENT_FADE;
  fade.mesh = &mesh;
  fade.value = -1.0f;
  EXPECT_EQ(fade.update(1.0f), 0);
  EXPECT_EQ(mesh.RenderState->Opacity.load(), 1);
  EXPECT_EQ(mesh.RenderState->Visible.load(), 0);

  XMLEventMeshEvent meshless;
  meshless.type = MESHEVENT_FADE;
  meshless.value = 1000.0f;
  EXPECT_EQ(meshless.update(1.0f), 0);
}

class MeshEventLists : public ScriptFixture {
 protected:
  MeshEventLists() {
    Load(Event("standard", "first", Add("first")) + Event("standard", "second", Add("second")) +
         Event("standard", "cancel", "<do type=\"call\"><delete id=\"second\"/></do>" + Add("cancel")) +
         Event("standard", "pair", "<add type=\"score\" value=\"1\"/>"));
    script->setPhysics(&world);
    events = script->getMeshEvents();
  }

  XMLEventMeshEvent Delay(const std::string& name, float seconds, int32_t type = MESHEVENT_DELAY) {
    XMLEventMeshEvent event;
    event.type = type;
    event.value = seconds;
    event.name = name;
    event.mesh = mesh;
    return event;
  }

  cMesh* mesh = Mesh("target_mesh");
  XMLEventMeshBase* events = nullptr;
};

TEST_F(MeshEventLists, AZeroDelayIsCalledAtTheNextProcessing) {
  LogCapture log(LOG_INFO);
  events->add(Delay("first", 0.0f));
  EXPECT_EQ(Int("first"), 0);
  EXPECT_EQ(events->getPendingCount(), 1u);
  events->process(0.0f);
  EXPECT_EQ(Int("first"), 1);
  EXPECT_EQ(events->getActiveCount(), 0u);
  events->process(1.0f);
  EXPECT_EQ(Int("first"), 1);
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "[   INFO][    XMLEventMeshBase]Added List: first\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "]Event Proccessing Callback Name: first (NULL)(NULL)\n"), 1u) << lines;
}

TEST_F(MeshEventLists, ContactDelaysNeedBothObjectsAndAStillTouchingPair) {
  BPhysis_Object* ball = Ball("ball");
  BPhysis_Object* target = Box("target");
  LogCapture log(LOG_INFO);
  events->add(Delay("first", 0.0f, MESHEVENT_DELAY_CONTACT));  // no pair: logged, not kept
  EXPECT_EQ(events->getPendingCount(), 0u);

  c_XMLPhy_detector_callback* detector = script->getDetectorCallback();
  XMLEventMeshEvent touching = Delay("first", 0.3f, MESHEVENT_DELAY_CONTACT);
  touching.ball = ball;
  touching.other = target;
  XMLEventMeshEvent lost = touching;
  lost.name = "second";
  detector->getEventTable().touch(ball, target);
  events->add(touching);
  events->process(0.2f);  // both wait
  detector->getEventTable().touch(ball, target);
  events->process(0.2f);  // met while the pair touches
  EXPECT_EQ(Int("first"), 1);

  // The contact ends before the delay: the record dies silently and the
  // target may fire again at once.
  events->add(lost);
  events->process(0.0f);
  EXPECT_EQ(events->getActiveCount(), 1u);
  detector->getEventTable().update(0.25f, 1.0f);
  events->process(0.1f);
  EXPECT_EQ(Int("second"), 0);
  EXPECT_EQ(events->getActiveCount(), 0u);
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "Added List: first\n"), 2u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Event Proccessing Callback Name: first (ball)(target)\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Event Proccessing Silent Die: second (ball)(target)\n"), 1u) << lines;
}

TEST_F(MeshEventLists, CancellationsFromCallbacksWaitForTheNextProcessing) {
  events->add(Delay("cancel", 0.0f));
  events->add(Delay("second", 0.0f));
  events->add(Delay("second", 1.0f));
  events->process(0.0f);
  // "cancel" ran first and removed "second": the one already listed still ran.
  EXPECT_EQ(Int("cancel"), 1);
  EXPECT_EQ(Int("second"), 1);
  events->process(2.0f);
  EXPECT_EQ(Int("second"), 1);
  EXPECT_EQ(events->getActiveCount(), 0u);
}

TEST_F(MeshEventLists, RemovalsByMeshPhysicsAndName) {
  BPhysis_Object* ball = Ball("ball");
  NamedMesh otherMesh{"other_mesh"};
  XMLEventMeshEvent byMesh = Delay("first", 0.0f);
  XMLEventMeshEvent byBall = Delay("first", 0.0f);
  byBall.mesh = &otherMesh;
  byBall.ball = ball;
  XMLEventMeshEvent keep = Delay("second", 0.0f);
  keep.mesh = &otherMesh;

  LogCapture log(LOG_INFO);
  events->add(byMesh);
  events->add(byBall);
  events->add(keep);
  events->removeByMesh(mesh);  // pending records go at once
  events->removeByPhysics(ball);
  events->removeByName("nothing");
  events->removeByMesh(nullptr);
  events->removeByPhysics(nullptr);
  EXPECT_EQ(events->getPendingCount(), 1u);
  events->process(0.0f);
  EXPECT_EQ(Int("first"), 0);
  EXPECT_EQ(Int("second"), 1);
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "Remove List [Mesh]: target_mesh\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Remove List [Mesh]: ball\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Remove List [ID]: nothing\n"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Remove List"), 3u) << lines;
}

TEST_F(MeshEventLists, RemovalByObjectMatchesItsMeshes) {
  cObjectEntry object;
  cMesh* first = new cMesh(&object, 0);
  first->Next = new cMesh(&object, 1);
  object.SetFirstMesh(first);
  XMLEventMeshEvent onSecond = Delay("first", 0.0f);
  onSecond.mesh = first->Next;
  events->add(onSecond);
  events->add(Delay("second", 0.0f));
  events->removeByObject(&object);
  events->removeByObject(nullptr);
  events->process(0.0f);
  EXPECT_EQ(Int("first"), 0);
  EXPECT_EQ(Int("second"), 1);
}

TEST_F(MeshEventLists, NamelessRecordsStayUntilResetAndAlwaysRecordsSurviveIt) {
  events->add(Delay("", 0.0f));
  events->registerDefinition(mesh, "spin", MESHEVENT_TURN, 0.0f);
  events->registerDefinition(mesh, "hit", MESHEVENT_DELAY, 0.0f);
  EXPECT_EQ(events->getAlwaysCount(), 1u);
  events->process(0.1f);
  events->process(0.1f);
  EXPECT_EQ(events->getActiveCount(), 1u);
  events->add(Delay("first", 5.0f));
  {
    LogCapture log(LOG_INFO);
    events->reset();
    EXPECT_EQ(LogCapture::Count(log.Take(), "[   INFO][    XMLEventMeshBase]Reset List\n"), 1u);
  }
  EXPECT_EQ(events->getActiveCount(), 0u);
  EXPECT_EQ(events->getPendingCount(), 0u);
  EXPECT_EQ(events->getAlwaysCount(), 1u);
}

TEST_F(MeshEventLists, SpinnerTurnsFireEveryRecordAndCountDownOnce) {
  cMesh* spinnerMesh = Mesh("spinner");
  BPhysis_Object* spinner = Box("spinner", spinnerMesh);
  spinnerMesh->SetPhysics(spinner);
  events->registerDefinition(spinnerMesh, "first", MESHEVENT_TURN, 0.0f);
  events->registerDefinition(spinnerMesh, "second", MESHEVENT_TURN, 0.0f);
  events->registerDefinition(spinnerMesh, "cancel", MESHEVENT_HALF_TURN, 0.0f);
  EXPECT_EQ(events->getAlwaysCount(), 3u);

  spinner->setFullTurns(2);
  {
    LogCapture log(LOG_INFO);
    events->process(0.1f);
    EXPECT_EQ(LogCapture::Count(log.Take(), "Event Always Callback Name: first (NULL)(NULL)\n"), 1u);
  }
  EXPECT_EQ(Int("first"), 1);
  EXPECT_EQ(Int("second"), 1);
  EXPECT_EQ(spinner->getFullTurns(), 1);
  events->process(0.1f);
  events->process(0.1f);
  EXPECT_EQ(Int("first"), 2);
  EXPECT_EQ(spinner->getFullTurns(), 0);
  EXPECT_EQ(Int("cancel"), 0);

  spinner->setHalfTurns(1);
  events->process(0.1f);
  EXPECT_EQ(Int("cancel"), 1);
  EXPECT_EQ(spinner->getHalfTurns(), 0);

  // A new game keeps the spinner's records.
  events->reset();
  spinner->setFullTurns(1);
  events->process(0.1f);
  EXPECT_EQ(Int("second"), 3);
}

// A hinge whose angle the test sets.
class TestHinge : public BPhysis_Joint {
 public:
  explicit TestHinge(BPhysis_Object* object) : BPhysis_Joint(object, 4) {}
  float getPosition() override { return angle; }
  void createHinge() override {}
  void createBallJoint() override {}
  void createSlider() override {}

  float angle = 0.0f;
};

TEST_F(MeshEventLists, AJointSwingFiresOncePerCrossingOf85Degrees) {
  cMesh* gateMesh = Mesh("gate");
  BPhysis_Object* gate = Box("gate", gateMesh);
  gateMesh->SetPhysics(gate);
  auto* hinge = new TestHinge(gate);
  gate->addJoint(hinge);  // the object deletes it
  events->registerDefinition(gateMesh, "first", MESHEVENT_SWING, 0.0f);

  // Resting beyond the angle: it must come back below first.
  const float degrees[] = {90, 90, 80, 90, 95, 84.9f, 86, 86};
  const int32_t fired[] = {0, 0, 0, 1, 1, 1, 2, 2};
  for (size_t step = 0; step < std::size(degrees); ++step) {
    hinge->angle = degrees[step] * 3.14159265f / 180.0f;
    events->process(0.1f);
    EXPECT_EQ(Int("first"), fired[step]) << step;
  }
}

TEST_F(MeshEventLists, HitsOnAMeshWithDefinitionsAddRecordsInOrder) {
  BPhysis_Object* ball = Ball("ball");
  BPhysis_Object* target = Box("target", mesh);
  BPhysis_Object* plain = Box("plain");
  events->registerDefinition(mesh, "first", MESHEVENT_DELAY, 0.0f);
  events->registerDefinition(mesh, "pair", MESHEVENT_DELAY_CONTACT, 0.0f);
  events->registerDefinition(mesh, "second", MESHEVENT_DELAY, 1.0f);
  RecordingDisplay display;
  script->setDMD(&display);
  script->setBall(0, ball);
  Var("eBallScore[0]")->SetInt(4);

  events->addHitEvents(ball, plain);  // no mesh, no definitions
  EXPECT_EQ(events->getPendingCount(), 0u);
  events->addHitEvents(ball, target);
  EXPECT_EQ(events->getPendingCount(), 3u);
  script->getDetectorCallback()->getEventTable().touch(ball, target);
  events->process(0.5f);
  EXPECT_EQ(Int("first"), 1);
  ASSERT_EQ(display.scores.size(), 1u);  // the pair reached the event
  EXPECT_EQ(display.scores[0].multiplier, 4);
  EXPECT_EQ(Int("second"), 0);
  events->process(0.5f);
  EXPECT_EQ(Int("second"), 1);
}

class Contacts : public ScriptFixture {
 protected:
  Contacts() {
    Load(Event("standard", "x", ""), "<standard><point id=\"target\">" + Add("target_hits") +
                                         "</point><point id=\"ball1\">" + Add("ball_hits") + "</point></standard>");
    script->setPhysics(&world);
    detector = script->getDetectorCallback();
    for (uint32_t slot = 0; slot < 4; ++slot) {
      balls[slot] = Ball("ball" + std::to_string(slot));
      script->setBall(slot, balls[slot]);
    }
    for (int slot = 0; slot < 3; ++slot) Var("ball_usage[" + std::to_string(slot) + "]")->SetInt(0);
  }

  // One physics substep of 1/360 s with the given contacts.
  void Step(std::vector<std::pair<BPhysis_Object*, BPhysis_Object*>> contacts) {
    for (auto [a, b] : contacts) Contact(a, b, VECTOR3{0, 1, 0});
    detector->update(1.0f / 360.0f, 1.0f);
  }
  void Contact(BPhysis_Object* a, BPhysis_Object* b, const VECTOR3& normal) {
    sContactPair pair;
    pair.normal = normal;
    detector->addContact(a, b, pair);
  }

  BPhysis_Object* balls[4] = {};
  BPhysis_Object* target = Box("target");
  c_XMLPhy_detector_callback* detector = nullptr;
};

TEST_F(Contacts, ARestingBallFiresOncePerTouch) {
  for (int step = 0; step < 360; ++step) Step({{balls[0], target}});
  EXPECT_EQ(Int("target_hits"), 1);
  EXPECT_TRUE(detector->isTouching(balls[0], target));
  EXPECT_FALSE(detector->isTouching(target, balls[0]));
  BPhysis_Object* first = nullptr;
  BPhysis_Object* second = nullptr;
  script->getCollided(first, second);
  EXPECT_EQ(first, balls[0]);
  EXPECT_EQ(second, target);

  // 0.2 s without a report ends the touch; the next contact fires again.
  for (int step = 0; step < 75; ++step) Step({});
  EXPECT_FALSE(detector->isTouching(balls[0], target));
  Step({{target, balls[0]}});  // either order: the ball is found by its shape
  EXPECT_EQ(Int("target_hits"), 2);
  EXPECT_GT(detector->getTouchTime(balls[0], target), 0.19f);
}

TEST_F(Contacts, BallsFireEachTheirOwnUnlessParked) {
  Step({{balls[0], target}, {balls[1], target}, {balls[0], target}});
  EXPECT_EQ(Int("target_hits"), 2);

  Var("ball_usage[1]")->SetInt(1);
  for (int step = 0; step < 80; ++step) Step({});
  Step({{balls[1], target}});
  EXPECT_EQ(Int("target_hits"), 2);
  EXPECT_FALSE(detector->isTouching(balls[1], target));

  // A fourth ball's slot has no usage variable to ask.
  Step({{balls[3], target}});
  EXPECT_EQ(Int("target_hits"), 3);
  EXPECT_FALSE(kernel->m_variableTable->Exists("ball_usage[3]"));

  // Ball against ball: the first one counts as the ball.
  Step({{balls[2], balls[1]}});
  EXPECT_EQ(Int("ball_hits"), 1);
}

TEST_F(Contacts, ResetLetsAnObjectFireAgainAndClearsTheImpact) {
  Step({{balls[0], target}});
  detector->impactLevel = 2.0f;
  detector->impactPosition = VECTOR3{1, 2, 3};
  detector->reset(target);
  EXPECT_FLOAT_EQ(detector->impactLevel, 0.0f);
  EXPECT_FLOAT_EQ(detector->impactPosition.y, 0.0f);
  Step({{balls[0], target}});
  EXPECT_EQ(Int("target_hits"), 2);
  detector->reset(balls[0], target);
  Step({{balls[0], target}});
  EXPECT_EQ(Int("target_hits"), 3);

  // Contacts with a missing object are dropped.
  detector->addContact(nullptr, target, sContactPair());
  EXPECT_EQ(detector->getPendingCount(), 0u);
}

}  // namespace

namespace {

TEST_F(Contacts, EventsResettingTheCallbackWhileItTicksDoNotDeadlock) {
  // One thread's events reach the callback's reset (script lock, then the
  // callback's); the other ticks (the same order).
  RecordingDisplay display;
  Load(Event("standard", "reset_target", "<add type=\"score\" value=\"1\"/>"),
       "<standard><point id=\"target\">" + Add("target_hits") + "</point></standard>");
  script->setDMD(&display);
  script->setPhysics(&world);
  detector = script->getDetectorCallback();
  for (uint32_t slot = 0; slot < 3; ++slot) script->setBall(slot, balls[slot]);
  display.onScore = [this] { detector->reset(target); };

  constexpr int kRounds = 300;
  std::thread events([this] {
    for (int n = 0; n < kRounds; ++n) script->callEvent("reset_target", nullptr, nullptr);
  });
  std::thread physics([this] {
    for (int n = 0; n < kRounds; ++n) Step({{balls[n % 3], target}});
  });
  events.join();
  physics.join();
  EXPECT_EQ(display.scores.size(), static_cast<size_t>(kRounds));
  EXPECT_GE(Int("target_hits"), 3);
}

}  // namespace

namespace {

TEST_F(Contacts, HitSoundsByMaterialAndImpact) {
  RecordingSound sound;
  GetScriptServices().sound = &sound;
  struct Case {
    const char* name;
    const char* material;
    int32_t kind;
    VECTOR3 ballVelocity;
    VECTOR3 otherVelocity;
    VECTOR3 normal;
    const char* effect;  // null: silent
    float volume;
  };
  const VECTOR3 down{0, -1, 0};
  const std::vector<Case> cases = {
      {"rubber head-on at 120", "gumi", 0, {0, 0, -120}, {0, 0, 0}, {0, 0, -1}, "hitrubber", 1.0f},
      {"flipper rubber at 60", "kar", 1, {0, 0, -60}, {0, 0, 0}, {0, 0, -1}, "hitrubber", 0.5f},
      // dot 0.8: w = ((0.8 - 0.2) x 1.25)^2 = 0.5625.
      {"rubber at an angle", "gumi", 0, {0, 0, -60}, {0, 0, 0}, {0.6f, 0, -0.8f}, "hitrubber", 0.5f * 0.5625f},
      {"rubber grazing", "gumi", 0, {0, 0, -120}, {0, 0, 0}, {0.866f, 0, -0.5f}, nullptr, 0},
      {"sheet, falling", "lap", 0, {0, -60, 0}, {0, 0, 0}, down, "hitplayfield", 0.5f},
      {"sheet, sliding", "lap", 0, {60, -10, 0}, {0, 0, 0}, {0.9864f, -0.1644f, 0}, "hitmetal", 0},
      {"ball, hard", "golyo", 2, {0, 0, 40}, {0, 0, 41}, {1, 0, 0}, "hitball_hard", 81.0f / 120.0f},
      {"ball, medium", "golyo", 2, {0, 0, 30}, {0, 0, 21}, {1, 0, 0}, "hitball_medium", 51.0f / 120.0f},
      {"ball, light", "golyo", 2, {0, 0, 25}, {0, 0, 25}, {1, 0, 0}, "hitball_light", 50.0f / 120.0f},
      {"wood", "wood", 4, {0, 0, -240}, {0, 0, 0}, {0, 0, -1}, "hitmetal", 1.0f},
      {"unknown material", "", 0, {0, 0, -240}, {0, 0, 0}, {0, 0, -1}, "hitmetal", 1.0f},
      {"invisible dynamic", "gumi", 3, {0, 0, -120}, {0, 0, 0}, {0, 0, -1}, nullptr, 0},
      {"invisible detector", "gumi", 5, {0, 0, -120}, {0, 0, 0}, {0, 0, -1}, nullptr, 0},
  };
  for (const Case& c : cases) {
    sound.played.clear();
    BPhysis_Object* other = Box("other", nullptr, c.kind);
    other->setMaterial(c.material);
    other->setLinearVelocity(c.otherVelocity);
    balls[0]->setLinearVelocity(c.ballVelocity);
    balls[0]->setPosition(VECTOR3{10, 0, 4});
    Contact(balls[0], other, c.normal);
    detector->update(1.0f / 360.0f, 1.0f);
    // The pair is in the sound table whatever was played.
    {
      cXScopedLock lock(detector->getLock());
      EXPECT_TRUE(detector->getSoundTable().contains(balls[0], other)) << c.name;
      detector->getSoundTable().reset();
      detector->getEventTable().reset();
    }
    if (c.effect == nullptr) {
      EXPECT_TRUE(sound.played.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(sound.played.size(), 1u) << c.name;
    EXPECT_EQ(sound.played[0].effect, c.effect) << c.name;
    if (c.volume > 0) {
      EXPECT_NEAR(sound.played[0].volume, c.volume, 1e-5f) << c.name;
    }
    EXPECT_FLOAT_EQ(sound.played[0].position.x, 10.0f) << c.name;
  }
}

TEST_F(Contacts, AHitSoundPlaysOncePerTouchAndFeedsTheImpact) {
  RecordingSound sound;
  GetScriptServices().sound = &sound;
  BPhysis_Object* rubber = Box("rubber");
  rubber->setMaterial("gumi");
  balls[0]->setLinearVelocity(VECTOR3{0, 0, -60});
  balls[0]->setPosition(VECTOR3{8, 2, 4});
  for (int step = 0; step < 10; ++step) {
    Contact(balls[0], rubber, VECTOR3{0, 0, -1});
    detector->update(1.0f / 360.0f, 1.0f);
  }
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_FLOAT_EQ(detector->impactLevel, 0.5f);
  EXPECT_FLOAT_EQ(detector->impactPosition.x, 4.0f);
  EXPECT_FLOAT_EQ(detector->impactPosition.z, 2.0f);

  // No free source: nothing played, no impact, and the pair waits to lapse.
  sound.sourceFree = false;
  BPhysis_Object* post = Box("post");
  balls[1]->setLinearVelocity(VECTOR3{0, 0, -60});
  for (int step = 0; step < 2; ++step) {
    Contact(balls[1], post, VECTOR3{0, 0, -1});
    detector->update(1.0f / 360.0f, 1.0f);
  }
  EXPECT_EQ(sound.played.size(), 2u);
  EXPECT_FLOAT_EQ(detector->impactLevel, 0.5f);

  // Without sound the contact event still runs.
  GetScriptServices().sound = nullptr;
  Step({{balls[2], target}});
  EXPECT_EQ(Int("target_hits"), 1);
}

}  // namespace

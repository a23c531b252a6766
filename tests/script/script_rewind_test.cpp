// The script's snapshot: what capture takes out of the live script and what
// restore puts back, in its order; the script ring's entry around it.
#include "script/script_rewind.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "fs/data_stream.h"
#include "gfx/camera_manager.h"
#include "kernel/thread_task.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "script/lamp_groups.h"
#include "script/lamps.h"
#include "script/mesh_events.h"
#include "script/mesh_lists.h"
#include "script/script_test_support.h"
#include "script/table_model_support.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class ScriptSnapshot : public ScriptFixture {
 protected:
  ScriptSnapshot() {
    kernel->m_manCamera = new cManCamera(kernel);
    Load(Event("standard", "later", Add("later")) + Event("standard", "added_after", Add("added_after")) +
         Event("standard", "arrived", Add("arrived")) + Event("standard", "_lamp5", Add("expired5")));
    script->setPhysics(&world);
    lamps = script->getLamps();
  }
  ~ScriptSnapshot() override {
    script.reset();
    delete kernel->m_manCamera;
    kernel->m_manCamera = nullptr;
  }

  XMLEventMeshEvent Delay(const std::string& name, float seconds, BPhysis_Object* ball = nullptr,
                          cMesh* mesh = nullptr) {
    XMLEventMeshEvent event;
    event.type = MESHEVENT_DELAY;
    event.value = seconds;
    event.name = name;
    event.ball = ball;
    event.other = ball;
    event.mesh = mesh;
    return event;
  }

  TableModel model;  // before the script, which copies the object manager
  XMLEventLamps* lamps = nullptr;
  XMLEventBase_Replay snapshot;
};

TEST_F(ScriptSnapshot, VariablesSwapBackAndForthAndPointersStay) {
  cVariable* score = Var("score");
  score->SetInt(100);
  Var("name")->SetString("Ann");
  snapshot.capture(script.get(), kernel->m_variableTable);
  score->SetInt(250);
  Var("name")->SetString("Bob");
  Var("bonus")->SetInt(3);

  EXPECT_EQ(snapshot.restore(), 1);
  EXPECT_EQ(Var("score"), score) << "the live variable is the same object";
  EXPECT_EQ(score->GetInt(), 100);
  EXPECT_EQ(Var("name")->GetString(), "Ann");
  EXPECT_EQ(Int("bonus"), 0) << "made after the capture: reads as new";

  EXPECT_EQ(snapshot.restore(), 1);
  EXPECT_EQ(score->GetInt(), 250) << "a second restore swaps back";
  EXPECT_EQ(Var("name")->GetString(), "Bob");
  EXPECT_EQ(Int("bonus"), 3);
  EXPECT_EQ(Var("score"), score);

  // Without a variable table the rest still comes back.
  lamps->setStatus(1, LAMPS_ON);
  XMLEventBase_Replay noVariables;
  noVariables.capture(script.get(), nullptr);
  EXPECT_EQ(noVariables.getVariableCopy(), nullptr);
  lamps->setStatus(1, LAMPS_OFF);
  score->SetInt(7);
  EXPECT_EQ(noVariables.restore(), 1);
  EXPECT_EQ(lamps->getStatus(1), LAMPS_ON);
  EXPECT_EQ(score->GetInt(), 7);
}

TEST_F(ScriptSnapshot, TheRootGroupComesBackOnce) {
  script->setRootText("mission");
  snapshot.capture(script.get(), kernel->m_variableTable);
  script->setRootText("standard");
  snapshot.restore();
  EXPECT_EQ(script->getRoot(), "mission");
  EXPECT_FALSE(snapshot.hasRoot()) << "the script took it";
  script->setRootText("standard");
  snapshot.restore();
  EXPECT_EQ(script->getRoot(), "standard");
}

TEST_F(ScriptSnapshot, LampsComeBackWithoutTheirAfterAction) {
  lamps->setStatus(5, LAMPS_FLASHING);
  lamps->setTimer(5, 3.0f);
  lamps->setAfterStatus(5, LAMPS_ON);
  lamps->setAfterTimer(5, 2.0f);
  lamps->setStatus(6, LAMPS_ON);
  lamps->setTimer(6, 0.0f);  // idle
  lamps->update(0.5f);
  const sLampEntry captured = *lamps->getLamp(5);
  lamps->saveSnapshot("bonus");
  lamps->disableTimers();
  lamps->setPhase(1.25f);
  snapshot.capture(script.get(), kernel->m_variableTable);

  lamps->setStatus(5, LAMPS_OFF);
  lamps->setStatus(6, LAMPS_FLASHING);
  lamps->setTimer(6, 4.0f);
  lamps->setLampTimerEnable(5, 0);
  lamps->clearSnapshots();
  lamps->enableTimers();
  lamps->update(0.01f);  // both timers now counted as running
  ASSERT_EQ(lamps->getLamp(6)->timerRunning, 1);
  lamps->setPhase(0.0f);
  snapshot.restore();

  const sLampEntry* lamp = lamps->getLamp(5);
  EXPECT_EQ(lamp->status, LAMPS_FLASHING);
  EXPECT_EQ(lamp->timer, captured.timer);
  EXPECT_EQ(lamp->phase, captured.phase);
  EXPECT_EQ(lamp->afterStatus, LAMPS_OFF);
  EXPECT_EQ(lamp->afterTimer, 0.0f);
  EXPECT_EQ(lamp->lampTimerEnable, 1);
  EXPECT_EQ(lamp->timerRunning, 1) << "a running count-down still ends with its event";
  EXPECT_EQ(lamps->getLamp(6)->status, LAMPS_ON);
  EXPECT_EQ(lamps->getLamp(6)->timerRunning, 0) << "an idle timer raises nothing";
  EXPECT_TRUE(lamps->hasSnapshot("bonus"));
  EXPECT_EQ(lamps->getTimersEnabled(), 0);
  EXPECT_EQ(lamps->getPhase(), 1.25f);

  // The count-down goes on from where it was and ends in the lamp's event,
  // taking the plain "off" as its after-status.
  lamps->enableTimers();
  for (int i = 0; i < 400 && Int("expired5") == 0; ++i) script->update(0.01f);
  EXPECT_EQ(Int("expired5"), 1);
  EXPECT_EQ(lamps->getStatus(5), LAMPS_OFF);
}

TEST_F(ScriptSnapshot, LampGroupsAndTheCameraComeBack) {
  XMLEventLampGroup* group = lamps->getGroups()->getGroup(3);
  group->addLamp(10);
  group->addLamp(11);
  group->setType(LAMPGROUP_STEP);
  group->setEnd(2);
  group->setPosition(0.25f);
  group->setLoops(4);
  cCameraState state;
  kernel->m_manCamera->GetState(&state);
  state.zoom = 3.5f;
  state.eye = {1, 2, 3};
  kernel->m_manCamera->SetState(state);
  snapshot.capture(script.get(), kernel->m_variableTable);

  lamps->getGroups()->resetAll();
  state.zoom = 1.0f;
  kernel->m_manCamera->SetState(state);
  snapshot.restore();
  EXPECT_EQ(group->getType(), LAMPGROUP_STEP);
  EXPECT_EQ(group->getLampList().size(), 2u);
  EXPECT_EQ(group->getPosition(), 0.25f);
  EXPECT_EQ(group->getLoops(), 4);
  EXPECT_EQ(kernel->m_manCamera->State().zoom, 3.5f);
  EXPECT_EQ(kernel->m_manCamera->State().eye.z, 3.0f);
}

// The player commands run on the physics step's thread while the main
// thread reads and moves the camera: a snapshot taken or put back there
// reads and sets the camera on the main thread, in the order they came.
TEST_F(ScriptSnapshot, TheCameraComesBackOnTheMainThreadOnly) {
  ASSERT_TRUE(XThreadTask::IsMainThread());
  cManCamera* camera = kernel->m_manCamera;
  cCameraState state;
  camera->GetState(&state);
  state.zoom = 3.5f;
  camera->SetState(state);
  snapshot.capture(script.get(), kernel->m_variableTable);
  state.zoom = 1.0f;
  camera->SetState(state);

  std::thread step([this] { snapshot.restore(); });
  step.join();
  EXPECT_EQ(camera->State().zoom, 1.0f) << "set beside the main thread";
  XThreadTask::RunQueued(true);
  EXPECT_EQ(camera->State().zoom, 3.5f);

  // Taken and put back on the step's thread (a turn's save and restore):
  // the main thread reads it, then sets it.
  state.zoom = 2.0f;
  camera->SetState(state);
  XMLEventBase_Replay turn;
  std::thread other([&] {
    turn.capture(script.get(), kernel->m_variableTable);
    turn.restore();
  });
  other.join();
  XThreadTask::RunQueued(true);
  EXPECT_EQ(camera->State().zoom, 2.0f);
  state.zoom = 1.0f;
  camera->SetState(state);
  turn.restore();
  EXPECT_EQ(camera->State().zoom, 2.0f);
}

TEST_F(ScriptSnapshot, WaitingMeshEventsResumeWhereTheyWere) {
  XMLEventMeshBase* events = script->getMeshEvents();
  events->add(Delay("later", 5.0f));
  events->process(1.0f);              // active, one second in
  events->add(Delay("later", 0.5f));  // still pending
  snapshot.capture(script.get(), kernel->m_variableTable);
  EXPECT_EQ(snapshot.getWaitingEvents().size(), 2u);

  events->process(0.6f);  // the short one is called
  EXPECT_EQ(Int("later"), 1);
  events->add(Delay("added_after", 0.0f));
  snapshot.restore();
  EXPECT_EQ(events->getActiveCount(), 0u);
  EXPECT_EQ(events->getPendingCount(), 2u);

  EXPECT_EQ(Int("later"), 0) << "the count is a variable: back to its captured value";

  events->process(0.6f);  // the short one again, as captured
  EXPECT_EQ(Int("later"), 1);
  events->process(3.3f);  // the long one at 1 + 0.6 + 3.3 = 4.9 s
  EXPECT_EQ(Int("later"), 1);
  events->process(0.2f);
  EXPECT_EQ(Int("later"), 2);
  EXPECT_EQ(Int("added_after"), 0) << "added after the capture: gone";
}

TEST_F(ScriptSnapshot, RecordsOfVanishedObjectsAndMeshesStayAway) {
  XPhysis_Ball* gone = Ball("gone");
  XPhysis_Ball* kept = Ball("kept");
  cObjectEntry* temp = model.Object("temp");
  cMesh* tempMesh = model.Box(temp, "m", {0, 0, 0}, {1, 1, 1});
  cMesh* stayMesh = model.Box(model.Object("stay"), "m", {0, 0, 0}, {1, 1, 1});
  XMLEventMeshBase* events = script->getMeshEvents();
  events->add(Delay("later", 0.0f, gone));
  events->add(Delay("later", 0.0f, kept));
  events->add(Delay("later", 0.0f, nullptr, tempMesh));
  events->add(Delay("later", 0.0f, nullptr, stayMesh));
  snapshot.capture(script.get(), kernel->m_variableTable);
  events->reset();

  delete gone;
  model.objects().ClearUp(temp);
  model.objects().GC();
  snapshot.restore();
  EXPECT_EQ(events->getPendingCount(), 2u);
  events->process(0.0f);
  EXPECT_EQ(Int("later"), 2);
}

TEST_F(ScriptSnapshot, AMoveThatArrivedMeanwhileCallsBackDuringTheRestore) {
  cObjectEntry* goal = model.Object("goal");
  cMesh* spot = model.Box(goal, "spot", {4.5f, -0.5f, -0.5f}, {5.5f, 0.5f, 0.5f});  // centre (5, 0, 0)
  XPhysis_Ball* ball = Ball("mover");
  ball->setPosition({0, 0, 0});
  script->getMoveList()->add({ball, spot, goal, 1.0f, "arrived"});
  snapshot.capture(script.get(), kernel->m_variableTable);
  script->getMoveList()->clear();

  ball->setPosition({5, 0, 0});
  EXPECT_EQ(Int("arrived"), 0);
  snapshot.restore();
  EXPECT_EQ(Int("arrived"), 1);
  EXPECT_TRUE(script->getMoveList()->getMoves().empty());
}

TEST_F(ScriptSnapshot, EmptyResetAndTheRingEntry) {
  EXPECT_TRUE(snapshot.isEmpty());
  EXPECT_EQ(snapshot.restore(), 0);
  Var("score")->SetInt(1);
  snapshot.capture(script.get(), kernel->m_variableTable);
  EXPECT_FALSE(snapshot.isEmpty());
  snapshot.reset();
  EXPECT_TRUE(snapshot.isEmpty());
  EXPECT_EQ(snapshot.getVariableCopy(), nullptr);
  Var("score")->SetInt(2);
  EXPECT_EQ(snapshot.restore(), 0);
  EXPECT_EQ(Int("score"), 2);

  // The ring's entries stay in memory: nothing reaches the bytes, and
  // filing a chunk empties them.
  cScriptRecord ring;
  ring.resizeFrames(31);
  XMLEventBase_ReWind* entry = ring.getEntry(0);
  entry->capture(script.get(), kernel->m_variableTable);
  DataStream bytes;
  entry->save(bytes);
  EXPECT_EQ(bytes.getRaw().size(), 0u);
  entry->load(bytes);
  EXPECT_FALSE(entry->getReplay().isEmpty());
  ring.setFrame(30);
  EXPECT_TRUE(entry->getReplay().isEmpty()) << "filed with its chunk";
  EXPECT_EQ(ring.getEntry(0)->restore(), 0);
}

}  // namespace

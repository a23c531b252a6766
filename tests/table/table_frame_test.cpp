// The table's frame: the physics step handed to its worker behind the
// status, the paused frame, the room's fan and clock, the action counters
// and the camera shake.
#include "table/table_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "gfx/camera_manager.h"
#include "kernel/controll.h"
#include "kernel/sync_loop.h"
#include "kernel/thread_pool.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "script/lamps.h"
#include "support/held_keys.h"
#include "table_test_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::tabletest;
using tablephy_test::MatrixNear;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

MATRIX4 RotY(float degrees) {
  const float a = degrees * 0.017453292f;
  MATRIX4 m;
  MatrixIdentity(&m);
  m.m[0] = std::cos(a);
  m.m[2] = -std::sin(a);
  m.m[8] = std::sin(a);
  m.m[10] = std::cos(a);
  return m;
}

class TableFrame : public TableFixture {
 protected:
  TableFrame() {
    LoadScript(Event("common", "first_init", ""));
    MakeWorld();
    table->world->setSubsteps(6);
    table->world->setGravity({0, 0, 0});
    ball = AddBall();
    // Every substep puts the ball at the x of the job that runs it, then
    // waits for the gate.
    table->world->setPostStepFunction([this](double) {
      const int now = ++running;
      int seen = maxRunning.load();
      while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
      }
      ball->setPosition({static_cast<float>(job.load()), 0, 0});
      ball->setLinearVelocity({0, 0, 0});
      {
        std::unique_lock<std::mutex> lock(gateMutex);
        gateChanged.wait(lock, [this] { return gateOpen; });
      }
      ++substeps;
      --running;
    });
  }
  ~TableFrame() override {
    OpenGate();
    if (table != nullptr) table->waitPhysicsIdle();
    delete kernel->m_manCamera;
    kernel->m_manCamera = nullptr;
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
  }

  void CloseGate() {
    std::lock_guard<std::mutex> lock(gateMutex);
    gateOpen = false;
  }
  void OpenGate() {
    std::lock_guard<std::mutex> lock(gateMutex);
    gateOpen = true;
    gateChanged.notify_all();
  }

  XPhysis_Ball* ball = nullptr;
  std::atomic<int> job{0};
  std::atomic<int> running{0};
  std::atomic<int> maxRunning{0};
  std::atomic<int> substeps{0};
  std::mutex gateMutex;
  std::condition_variable gateChanged;
  bool gateOpen = true;
};

TEST_F(TableFrame, TheStepRunsOnItsWorkerAndTheNextFrameWaitsForIt) {
  const VECTOR3 rest = ball->getReferencePoint();
  CloseGate();
  job = 1;
  table->update(kFrame);
  EXPECT_EQ(CurrentPhysicsStatus(*table), EPHY_STATUS_RUNNING) << "update returns while the step runs";

  // Work queued for the world while the step runs waits for its end.
  std::thread::id taskThread;
  int substepsAtTask = -1;
  XThreadTask::AddToList(table->deferredTasks, [&] {
    taskThread = std::this_thread::get_id();
    substepsAtTask = substeps.load();
  });

  std::atomic<bool> waited{false};
  std::thread nextFrame([&] {
    table->waitPhysicsIdle();
    waited = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(waited) << "the next frame waits for the step";
  EXPECT_EQ(substeps, 0);
  OpenGate();
  nextFrame.join();
  EXPECT_EQ(CurrentPhysicsStatus(*table), EPHY_STATUS_FINISHED);
  const int firstSteps = substeps;
  EXPECT_GE(firstSteps, 1);
  EXPECT_EQ(substepsAtTask, firstSteps) << "the task list runs after the world's step";
  EXPECT_NE(taskThread, std::this_thread::get_id());
  EXPECT_NE(taskThread, std::thread::id());
  EXPECT_FLOAT_EQ(ball->getOffset().x, 1.0f - rest.x) << "the wait kept the step's transforms";

  // The next step moves the ball at once, but the drawing keeps what the
  // wait stored until the next wait.
  CloseGate();
  job = 2;
  table->update(kFrame);
  while (running.load() == 0) std::this_thread::yield();
  EXPECT_FLOAT_EQ(ball->getOffset().x, 1.0f - rest.x);
  OpenGate();
  table->waitPhysicsIdle();
  EXPECT_FLOAT_EQ(ball->getOffset().x, 2.0f - rest.x);
}

// The step's rules read the placement the table had when the step was
// posted: the frame moving tableMatrix before the worker takes the step up,
// or while it runs, changes nothing for them until the next post.
TEST_F(TableFrame, TheStepKeepsThePlacementItWasPostedWith) {
  MATRIX4 posted;
  MatrixTranslation(&posted, 5, 0, 0);
  MATRIX4 later;
  MatrixTranslation(&later, 0, 0, 7);
  CloseGate();
  // The worker is busy until the gate opens: the step waits in its queue.
  GetPhysicsPool().Post([this] {
    std::unique_lock<std::mutex> lock(gateMutex);
    gateChanged.wait(lock, [this] { return gateOpen; });
  });
  table->tableMatrix = posted;
  table->update(kFrame);
  table->tableMatrix = later;
  OpenGate();
  table->waitPhysicsIdle();
  EXPECT_TRUE(MatrixNear(table->physicsHandover.StepTableMatrix(), posted, 0.0f));

  table->tableMatrix = later;
  table->update(kFrame);
  table->waitPhysicsIdle();
  EXPECT_TRUE(MatrixNear(table->physicsHandover.StepTableMatrix(), later, 0.0f)) << "the next post takes the new one";
}

TEST_F(TableFrame, FramesNeverRunTwoStepsAtOnce) {
  std::atomic<int> tasks{0};
  for (int frame = 0; frame < 8; ++frame) {
    job = frame;
    XThreadTask::AddToList(table->deferredTasks, [&] { ++tasks; });
    table->update(kFrame);  // no wait between frames: the update itself waits
  }
  table->waitPhysicsIdle();
  EXPECT_EQ(maxRunning, 1);
  EXPECT_EQ(tasks, 8) << "one step per frame, each running the task list";
  EXPECT_FLOAT_EQ(ball->getOffset().x, 7.0f - ball->getReferencePoint().x);
}

// Work queued for the world waits for a safe point, and every safe point
// runs it: none of them drops what was queued.
TEST_F(TableFrame, EverySafePointRunsTheQueuedTasks) {
  struct Caller {
    const char* name;
    std::function<void()> run;
  };
  const Caller callers[] = {
      {"the physics step",
       [this] {
         table->update(kFrame);
         table->waitPhysicsIdle();
       }},
      {"the ball reset", [this] { table->resetBalls(); }},
      {"the unload", [this] { table->unload(); }},  // last: the world goes
  };
  for (const Caller& caller : callers) {
    SCOPED_TRACE(caller.name);
    std::atomic<int> ran{0};
    XThreadTask::AddToList(table->deferredTasks, [&ran] { ++ran; });
    caller.run();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(table->deferredTasks.GetCount(), 0u);
  }
}

// Paused, counting down or with the simulation off: no step, no rumble, but
// lamps, the room, the counters and the shake go on.
TEST_F(TableFrame, APausedFrameStepsNothingButTheTableAround) {
  kernel->m_controll = new cXControll(kernel);
  auto pads = std::make_unique<cHeldKeys>();
  pads->pads = 1;
  kernel->m_controll->SetInputSource(std::move(pads));
  kernel->m_controll->Update(1.0 / 60.0);
  ASSERT_EQ(kernel->m_controll->GetConnectedProfiles().size(), 1u);
  sControllerProfile* pad = kernel->m_controll->GetConnectedProfiles().front();

  XMLEventLamps& lamps = *table->script->getLamps();
  lamps.setFlickerChance(0);
  cMesh lampMesh(nullptr, 0);
  lampMesh.l_pPhySettings.Device = 19;
  lamps.addMesh(0, &lampMesh);
  lamps.setStatus(0, LAMPS_ON);

  cObjectEntry room;
  cMesh* fan = room.AddMesh("fanlapat01", nullptr);
  table->content.envModel = &room;

  struct Case {
    int32_t runState;
    int32_t physicsEnabled;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "runState " << c.runState << " physics " << c.physicsEnabled);
    table->settings.runState = c.runState;
    table->settings.physicsEnabled = c.physicsEnabled;
    kernel->m_controll->SetProfile(pad);
    kernel->m_controll->SetPadVibration(0.5f, 0.7f);
    sMeshRenderState::Write(lampMesh.RenderState->Opacity, 0);
    const MATRIX4 fanBefore = fan->RenderState->ModelMatrix;
    for (int32_t code : {0, 1, 2, 3, 40, 83}) table->keys.actionSlots[code].set(2);
    table->keys.actionSlots[50].set(0);
    table->getMotion().SetShakeAmplitude({1, 0, 0});

    table->update(kFrame);
    EXPECT_EQ(CurrentPhysicsStatus(*table), EPHY_STATUS_FINISHED) << "no step posted";
    EXPECT_EQ(substeps, 0);
    EXPECT_EQ(pad->vibrationLeft, 0.0f);
    EXPECT_EQ(pad->vibrationRight, 0.0f);
    EXPECT_GT(sMeshRenderState::Read(lampMesh.RenderState->Opacity), 0) << "lamps";
    EXPECT_FALSE(MatrixNear(fan->RenderState->ModelMatrix, fanBefore, 1e-4f)) << "the fan turns";
    for (int32_t code : {0, 1, 2}) EXPECT_EQ(table->keys.actionSlots[code].get(), 2) << code;
    for (int32_t code : {3, 40, 83}) EXPECT_EQ(table->keys.actionSlots[code].get(), 1) << code;
    EXPECT_EQ(table->keys.actionSlots[50].get(), 0) << "no count below 0";
    EXPECT_NEAR(table->getMotion().ShakeAmplitude().x, 1.0f - 12.0f * kFrame, 1e-6f);
  }
  table->content.envModel = nullptr;
  table.reset();  // its script still lists the lamp mesh
}

TEST_F(TableFrame, ShakeMovesTheViewByAmplitudeAndRunTime) {
  kernel->m_manCamera = new cManCamera(kernel);
  cManCamera& camera = *kernel->m_manCamera;
  camera.Push(cManCamera::PUSH_COPY, 0);
  MATRIX4 view;
  MatrixTranslation(&view, 1, 2, 3);
  camera.SetMatrix(cManCamera::MATRIX_VIEW, view.m);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kernel->m_clock->Update();
  const double run = kernel->m_clock->GetRunTime();
  ASSERT_GT(run, 0.0);

  table->settings.runState = 1;
  table->getMotion().SetShakeAmplitude({0, 0, 0});
  table->update(1.0f / 60.0f);
  MATRIX4 still;
  camera.GetMatrix(still.m, cManCamera::MATRIX_VIEW);
  EXPECT_TRUE(MatrixNear(still, view, 0.0f)) << "no shake, no change";

  table->getMotion().SetShakeAmplitude({2, -3, 4});
  table->getMotion().SetShakeFrequency({10, 20, 30});
  table->update(1.0f / 60.0f);
  const VECTOR3 a{2 * 0.8f, -3 * 0.8f, 4 * 0.8f};  // k = 12 / 60
  EXPECT_NEAR(table->getMotion().ShakeAmplitude().y, a.y, 1e-5f);
  MATRIX4 shaken;
  camera.GetMatrix(shaken.m, cManCamera::MATRIX_VIEW);
  EXPECT_NEAR(shaken.m[12], 1 + a.x * std::sin(run * 10), 1e-4);
  EXPECT_NEAR(shaken.m[13], 2 + a.y * std::fabs(std::sin(run * 20)), 1e-4) << "y always toward the amplitude's sign";
  EXPECT_NEAR(shaken.m[14], 3 + a.z * std::sin(run * 30), 1e-4);

  table->update(1.0f / 12.0f);
  EXPECT_EQ(table->getMotion().ShakeAmplitude().Length(), 0.0f) << "a frame of 1/12 s ends the shake";
}

TEST_F(TableFrame, TheRoomsFanAndClockHands) {
  table->settings.runState = 1;
  table->settings.timeScale = 0.5f;
  cObjectEntry room;
  cMesh* fan = room.AddMesh("ceiling_fanlapat_2", nullptr);
  cMesh* minute = room.AddMesh("clockBig", nullptr);
  cMesh* hour = room.AddMesh("clockSmall", nullptr);
  cMesh* second = room.AddMesh("clocksecound", nullptr);
  cMesh* notAHand = room.AddMesh("clockBig_frame", nullptr);
  table->content.envModel = &room;
  int reads = 0;
  table->getRoom().SetLocalTimeSource([&reads](sLocalTime* now) {
    ++reads;
    now->hour = 15;
    now->minute = 20;
    now->second = 30;
  });
  table->getRoom().SetFanPhase(0.9f);

  table->update(0.2f);
  // 0.9 + 0.2 x 1.5 x 0.5 = 1.05: 0.05 of a turn.
  EXPECT_NEAR(table->getRoom().FanPhase(), 0.05f, 1e-5f);
  EXPECT_TRUE(MatrixNear(fan->RenderState->ModelMatrix, RotY(0.05f * -360.0f), 1e-4f));
  EXPECT_TRUE(MatrixNear(minute->RenderState->ModelMatrix, TurnX(20.0f / 60 * -360 - 30.0f / 60 * 6), 1e-4f));
  EXPECT_TRUE(MatrixNear(hour->RenderState->ModelMatrix, TurnX(20.0f / 60 * 30 + 3.0f / 12 * 360), 1e-4f));
  EXPECT_TRUE(MatrixNear(second->RenderState->ModelMatrix, TurnX(30.0f / 60 * -360), 1e-4f));
  MATRIX4 identity;
  MatrixIdentity(&identity);
  EXPECT_TRUE(MatrixNear(notAHand->RenderState->ModelMatrix, identity, 0.0f)) << "clock names are exact";
  EXPECT_EQ(reads, 3) << "the time is read once per hand";
  table->content.envModel = nullptr;
}

}  // namespace

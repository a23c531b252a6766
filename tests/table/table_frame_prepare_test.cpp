// The table's frame before drawing: tilt timers, rumble sent to the pads and
// decayed under the detector's lock, meshes following physics and the
// nudged table, the plunger springs and the balls' fire trails.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gfx/render_device.h"
#include "kernel/controll.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "script/detector_callback.h"
#include "support/held_keys.h"
#include "table/internal/ball_rules.h"
#include "table/table_rules.h"
#include "table_test_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::tabletest;
using tablephy_test::MatrixNear;

namespace {

constexpr float kSceneFrame = 1.0f / 60.0f;

MATRIX4 Placed(float x, float y, float z) {
  MATRIX4 m;
  MatrixTranslation(&m, x, y, z);
  return m;
}

class TableFramePrepare : public TableFixture {
 protected:
  TableFramePrepare() {
    LoadScript(Event("common", "tilt_real", Add("real")) + Event("common", "tilt_warning", Add("warning")) +
               Event("common", "graphicsUpdate", Add("graphics")));
    MakeWorld();
    GetTiltMemory() = sTiltMemory();
  }
  ~TableFramePrepare() override {
    table.reset();
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    delete kernel->m_d3d;
    kernel->m_d3d = nullptr;
  }

  c_XMLPhy_detector_callback& Detector() { return *table->script->getDetectorCallback(); }
  // One pad plugged in, its profile returned.
  sControllerProfile* PlugPad() {
    kernel->m_controll = new cXControll(kernel);
    auto pads = std::make_unique<cHeldKeys>();
    pads->pads = 1;
    kernel->m_controll->SetInputSource(std::move(pads));
    kernel->m_controll->Update(1.0 / 60.0);
    return kernel->m_controll->GetConnectedProfiles().front();
  }
  cObjectEntry* Object(const std::string& name) {
    cObjectEntry* object = kernel->m_manObject->Create(name, 0);
    table->content.objects.push_back(object);
    return object;
  }
};

TEST_F(TableFramePrepare, TiltTimersFireOnTheirEdgesOnly) {
  // Disabled: nothing fires and the timers stay.
  cTableBallRules& rules = table->getBallRules();
  table->settings.tiltSensitivityFlag = 0;
  rules.RaiseTilt(true, true);
  table->updateFrame(kSceneFrame);
  EXPECT_EQ(Int("real") + Int("warning"), 0);
  EXPECT_EQ(rules.TiltRealTimer(), 1.5f);

  // A ball launched by hand holds both at 0.
  table->settings.tiltSensitivityFlag = 1;
  Var("eManualBallOut")->SetInt(1);
  table->updateFrame(kSceneFrame);
  EXPECT_EQ(Int("real") + Int("warning"), 0);
  EXPECT_EQ(rules.TiltRealTimer(), 0.0f);
  EXPECT_EQ(rules.TiltWarningTimer(), 0.0f);
  Var("eManualBallOut")->SetInt(0);

  // Raised to 1.5 from below 1: fires in the next frame, once; the real
  // tilt's timer is reset, the warning's falls by 2 a second.
  rules.RaiseTilt(true, true);
  table->updateFrame(kSceneFrame);
  EXPECT_EQ(Int("real"), 1);
  EXPECT_EQ(Int("warning"), 1);
  EXPECT_EQ(rules.TiltRealTimer(), 0.0f);
  EXPECT_NEAR(rules.TiltWarningTimer(), 1.5f - 2.0f * kSceneFrame, 1e-6f);
  table->updateFrame(kSceneFrame);
  rules.RaiseTilt(false, true);  // raised again while still above 1
  table->updateFrame(kSceneFrame);
  EXPECT_EQ(Int("warning"), 1);
  int32_t falling = 0;  // frames until it fell below 1
  while (rules.TiltWarningTimer() >= 1.0f) {
    table->updateFrame(kSceneFrame);
    ++falling;
  }
  EXPECT_EQ(Int("warning"), 1);
  rules.RaiseTilt(false, true);
  table->updateFrame(kSceneFrame);
  EXPECT_EQ(Int("warning"), 2) << "again once it fell to 1";
  EXPECT_EQ(Int("real"), 1);
  EXPECT_EQ(Int("graphics"), 6 + falling) << "graphicsUpdate once a frame";
}

TEST_F(TableFramePrepare, RumbleByDeviceAndSwitchesThenDecays) {
  ASSERT_EQ(table->world->getDetectorCallback(), &Detector());
  sControllerProfile* pad = PlugPad();
  kernel->m_d3d = new cXD3D(kernel);
  struct Case {
    CXD3D_DEVICEID device;
    int32_t mode;
    float left, right;  // pad motors
    float kept;         // the clamped strength before the decay; 0 when emptied
  };
  // Strength 0.9, vector x 12.5: on device 8 x / 25 = 0.5 leans right.
  const Case cases[] = {
      {CXD3D_DEVICEID_PC, 1, 0.15f, 0.0f, 0.2f},         {CXD3D_DEVICEID_PC, 3, 0.15f, 0.0f, 0.2f},
      {CXD3D_DEVICEID_PC, 2, 0.0f, 0.0f, 0.2f},          {CXD3D_DEVICEID_PC, 0, 0.0f, 0.0f, 0.0f},
      {CXD3D_DEVICEID_PS4, 1, 0.5f, 0.6f, 0.9f},         {CXD3D_DEVICEID_PS4, 0, 0.0f, 0.0f, 0.0f},
      {CXD3D_DEVICEID_SWITCH, 1, 0.225f, 0.3375f, 0.9f}, {CXD3D_DEVICEID_SWITCH, 2, 0.0f, 0.0f, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "device " << c.device << " mode " << c.mode);
    kernel->m_d3d->SetDeviceId(c.device);
    table->settings.rumbleMode = c.mode;
    kernel->m_controll->SetProfile(pad);
    kernel->m_controll->SetPadVibration(0.9f, 0.9f);
    Detector().impactLevel = 0.9f;
    Detector().impactPosition = {12.5f, 3.0f, 4.0f};
    table->updateFrame(kSceneFrame);
    EXPECT_NEAR(pad->vibrationLeft, c.left, 1e-5f);
    EXPECT_NEAR(pad->vibrationRight, c.right, 1e-5f);
    EXPECT_NEAR(Detector().impactLevel, c.kept * (1.0f - 5.0f * kSceneFrame), 1e-5f);
    EXPECT_NEAR(Detector().impactPosition.x, c.mode == 0 ? 0.0f : 12.5f * (1.0f - 5.0f * kSceneFrame), 1e-4f);
  }
}

TEST_F(TableFramePrepare, TheDecayWaitsForAWriterHoldingTheDetectorsLock) {
  Detector().impactLevel = 0.1f;
  table->settings.rumbleMode = 1;
  std::atomic<bool> done{false};
  std::thread frame;
  {
    cXScopedLock writer(Detector().getLock());
    frame = std::thread([&] {
      table->updateFrame(kSceneFrame);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    Detector().impactLevel += 0.05f;  // a hit lands meanwhile
  }
  frame.join();
  EXPECT_NEAR(Detector().impactLevel, 0.15f * (1.0f - 5.0f * kSceneFrame), 1e-6f) << "the hit is decayed, not lost";
}

TEST_F(TableFramePrepare, MeshesFollowPhysicsAndDecorFollowsTheTable) {
  // The anchor stood 2 to the right when the last step ended.
  XPhysis_Empty* anchor = table->world->getEmptyObject();
  ASSERT_NE(anchor, nullptr);
  anchor->setPosition(anchor->getReferencePoint().Add({2, 0, 0}));
  anchor->storeTransform();
  const MATRIX4 nudged = Placed(2, 0, 0);

  cObjectEntry* moving = Object("parts");
  struct Kept {
    int32_t batch;
    bool synced;
  };
  std::vector<std::pair<cMesh*, bool>> parts;
  for (const Kept k : {Kept{0, true}, Kept{1, true}, Kept{2, false}, Kept{4, false}}) {
    cMesh* mesh = moving->AddMesh("part" + std::to_string(k.batch), nullptr);
    auto* physics = new XPhysis_Box(table->world, mesh->Name, PHY_OBJECT_DYNAMICS, mesh);
    mesh->SetPhysics(physics);
    physics->setPosition({0, 7, 0});
    physics->storeTransform();
    sMeshRenderState::Write(mesh->RenderState->Optimized, k.batch);
    mesh->SetMatrix(Placed(0, 0, 1));
    parts.emplace_back(mesh, k.synced);
  }
  cMesh* loose = Object("room_decor")->AddMesh("vase", nullptr);
  cMesh* follower = Object("decor2")->AddMesh("follower", nullptr);
  follower->l_pPhySettings.Physics = MESH_PHYSICS_COPY;
  follower->SetMatrix(Placed(0, 0, 1));
  cObjectEntry* ballDecor = Object("ball_decor");
  cMesh* ballMesh = ballDecor->AddMesh("ball", nullptr);
  ballMesh->SetMatrix(Placed(0, 0, 1));
  table->content.ballModel = ballDecor;

  table->updateFrame(kSceneFrame);
  EXPECT_TRUE(MatrixNear(table->tableMatrix, nudged, 1e-5f));
  for (const auto& [mesh, synced] : parts) {
    MATRIX4 physics;
    mesh->GetPhysics()->getMatrix(physics);
    ASSERT_FALSE(MatrixNear(physics, Placed(0, 0, 1), 1e-3f));
    EXPECT_TRUE(MatrixNear(mesh->RenderState->ModelMatrix, synced ? physics : Placed(0, 0, 1), 1e-5f)) << mesh->Name;
  }
  EXPECT_TRUE(MatrixNear(loose->RenderState->ModelMatrix, nudged, 1e-5f)) << "loose decor follows the table";
  EXPECT_TRUE(MatrixNear(follower->RenderState->ModelMatrix, Placed(0, 0, 1), 1e-5f)) << "a follower does not";
  EXPECT_TRUE(MatrixNear(ballMesh->RenderState->ModelMatrix, Placed(0, 0, 1), 1e-5f)) << "nor the ball";
  table->content.ballModel = nullptr;
}

TEST_F(TableFramePrepare, BothSpringFormsStackSixteenCoilsByThePull) {
  table->tableId = "t";
  cMesh* rod = Object("t")->AddMesh("kilovo", nullptr);
  rod->SetMatrix(Placed(1, 2, 10));
  sBoundingBox box;
  box.Set({0, 4, 0}, {0, 6, 0});
  rod->SetLocalBoundingBox(box);
  const float y0 = 7.0f;  // the box's centre through the rod's matrix
  cObjectEntry* first = Object("kilovo_spring");
  cObjectEntry* second = Object("kilovo02_spring");
  cMesh* base = Object("kilovo")->AddMesh("femek_kilovo02", nullptr);
  base->SetLocalMatrix(Placed(3, 0, 20));
  std::vector<cMesh*> coils1, coils2;
  for (int32_t i = 0; i < 16; ++i) {
    if (i != 3) coils1.push_back(first->AddMesh(StringFormat("rugo%02d", i), nullptr));  // 03 missing
    coils2.push_back(second->AddMesh(StringFormat("rugo%02d", i), nullptr));
    sMeshRenderState::Write(coils2.back()->RenderState->Visible, 1);
  }
  table->plungerPull.set(0.5f);
  table->updateFrame(kSceneFrame);

  // First form: from the rod's z - 1, 0.5 x 0.5 + 0.5 = 0.75 apart, a
  // missing coil taking no place.
  for (size_t n = 0; n < coils1.size(); ++n) {
    EXPECT_TRUE(MatrixNear(coils1[n]->RenderState->ModelMatrix, Placed(1, 2, 9.0f + 0.75f * n), 1e-4f)) << n;
  }
  // Second form: the base at the rod's height, 0.5 x 1.5 - 0.8 = -0.05 apart
  // (z - step), coils 5 to 15 hidden.
  for (size_t n = 0; n < coils2.size(); ++n) {
    EXPECT_TRUE(MatrixNear(coils2[n]->RenderState->ModelMatrix, Placed(3, y0, 19.0f + 0.05f * n), 1e-4f)) << n;
    EXPECT_EQ(sMeshRenderState::Read(coils2[n]->RenderState->Visible), n < 5 ? 1 : 0) << n;
  }
}

// Records what the frame asks of a ball's fire effect.
class TrailRecorder : public iTableFireEffect {
 public:
  void Follow(const VECTOR3& position) override { followed.push_back(position); }
  void SpawnParticles() override { ++spawned; }
  void Advance(float dt) override { advanced.push_back(dt); }
  std::vector<VECTOR3> followed;
  int32_t spawned = 0;
  std::vector<float> advanced;
};

TEST_F(TableFramePrepare, FireTrailsFollowTheBallsInPlay) {
  XPhysis_Ball* inPlay = AddBall();
  AddBall();
  table->ballCount = 2;
  inPlay->setPosition({1, 2, 3});
  inPlay->storeTransform();
  auto* first = new TrailRecorder;
  auto* second = new TrailRecorder;
  table->ballFireEffects = {first, second};
  Var("ball_usage[1]")->SetInt(1);

  table->settings.ballKind[0] = 1;
  table->updateFrame(kSceneFrame);
  table->settings.ballKind[0] = 0;
  table->updateFrame(kSceneFrame);

  ASSERT_EQ(first->followed.size(), 2u);
  EXPECT_NEAR(first->followed[0].x, 1.0f, 1e-5f);
  EXPECT_NEAR(first->followed[0].z, 3.0f, 1e-5f);
  EXPECT_EQ(first->spawned, 1) << "particles only with the fire-ball look";
  EXPECT_EQ(first->advanced.size(), 2u);
  EXPECT_TRUE(second->followed.empty() && second->advanced.empty()) << "a parked ball's effect is left alone";
  table->ballFireEffects.clear();
  delete first;
  delete second;
}

}  // namespace

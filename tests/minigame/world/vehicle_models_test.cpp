// The renderer's vehicle records and the posing of car, tank turret and
// plane models, the wreck break-up and the camera director's shots.
#include <box2d/box2d.h>

#include <cmath>
#include <cstring>

#include "draw2d/line_batch.h"
#include "gfx/render_device.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/game_rule.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/events.h"
#include "minigame/world/vehicle_pose.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

class NamedRule : public GameRule {
 public:
  NamedRule(Scene* scene, std::string text) : GameRule(scene), text(std::move(text)) {}
  std::string name() const override { return text; }
  std::string text;
};

// Hand-built chassis matrix, the multiplications written out in order.
MATRIX4 handChassis(float angle, float wobbleAndPitchDeg, const float pos[3]) {
  MATRIX4 ry, tr, rz, tp;
  MatrixRotationY(&ry, -90.0f * kDeg);
  MatrixTranslation(&tr, 0, -0.9f, 0);
  MatrixRotationZ(&rz, angle);
  const float c = std::cos(wobbleAndPitchDeg * kDeg), s = std::sin(wobbleAndPitchDeg * kDeg);
  const MATRIX4 rx{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
  MatrixTranslation(&tp, pos[0], pos[1] + 0.5f, pos[2] + 0.6f);
  return ry * tr * rz * rx * tp;
}

void expectMatrixNear(const MATRIX4& a, const MATRIX4& b, float tolerance = 1e-4f) {
  for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

struct Vehicles : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    scope.state->scene = &scene;
    scene.world = world.get();
    ground = world->entities->createEntity().get();
    HeightMap2d* map = ground->addComponent<HeightMap2d>();
    map->spacing = 1.0f;
    map->heights.assign(200, 0.0f);
    scene.grounds = {ground, ground, ground, ground};
    scene.groundsPart().currentGround = 3;
    scene.groundsPart().playableGroundIndices = {3};
    scene.groundsPart().currentPlayable = 0;
    renderer->values = WorldValues{};
    renderer->frameTime = 0.1f;
  }
  void TearDown() override {
    scene.player = Scene::EntityHandle();
    scene.grounds.clear();
    delete scene.gameRule;
    scene.gameRule = nullptr;
    world->releaseManagers();
    scene.world = nullptr;
    scope.state->scene = nullptr;
    WorldFixture::TearDown();
  }
  void selectMode(int32_t mode) {
    antMenu front;
    front.selectMinigame(kMinigameTypeNames[mode - 1]);
  }
  b2Body* body(float x, float y) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    return physics.CreateBody(&def);
  }
  // A car at x with two sets of `parts` wheels.
  ecs::Entity* car(float x, float y, int32_t parts = 2, const char* name = "player") {
    ecs::Entity* e = world->entities->createEntity().get();
    e->addComponent<RigidBody>(body(x, y));
    e->addComponent<EntityInfo>(name);
    e->addComponent<Position>(x, y);
    DualWheels* wheels = e->addComponent<DualWheels>();
    wheels->wheelsPerSet = parts;
    for (int32_t s = 0; s < 2; ++s) {
      wheels->sets[s].count = parts;
      for (int32_t p = 0; p < parts; ++p) wheels->sets[s].bodies[p] = body(x + (s == 0 ? 1.0f : -1.0f), y - 0.5f);
    }
    return e;
  }
  cObjectEntry* model(const std::string& name, const std::vector<std::string>& meshes) {
    std::vector<QuadSpec> specs;
    for (const std::string& m : meshes) specs.push_back({m, 0, 1, 0});
    reader.Add("object/", name, specs);
    return Objects()->Load("object/", name, "", 0, 0);
  }
  void usePlayer(ecs::Entity* e, const std::string& modelName) {
    scene.player = e;
    renderer->vehicles.clear();
    WorldObjectDesc record;
    record.entity = e;
    record.modelName = modelName;
    renderer->vehicles.push_back(record);
  }
  MATRIX4 matrixOf(cObjectEntry* m, const std::string& mesh) {
    MATRIX4 out;
    m->GetMesh(mesh)->GetMatrix(&out);
    return out;
  }
  int32_t modeOf(cObjectEntry* m, const std::string& mesh) {
    return sMeshRenderState::Read(m->GetMesh(mesh)->RenderState->TransformMode);
  }

  b2World physics{b2Vec2(0, 0)};
  Scene scene;
  util::smartPtr<ecs::World> world{new ecs::World()};
  ecs::Entity* ground = nullptr;
};

TEST_F(Vehicles, GentlePushAddsTheGolfCarRecordAndADeadEntityRebuildsTheRecords) {
  scene.carDefinitions.resize(1);
  scene.carDefinitions[0].name = "buggy";
  scene.gameRule = new NamedRule(&scene, "gentlepush");
  scene.player = car(5, 2);
  ecs::Entity* golf = car(8, 2, 2, "golfcar");
  model("buggy", {"body", "kipuf01", "kipuf02", "szarnyveg1"});

  renderer->buildVehicleRecords();
  ASSERT_EQ(renderer->vehicles.size(), 2u);
  EXPECT_EQ(renderer->vehicles[0].modelName, "buggy");
  ASSERT_EQ(renderer->vehicles[0].exhaustNames.size(), 2u);
  EXPECT_EQ(renderer->vehicles[0].wingTipNames.size(), 1u);
  EXPECT_EQ(renderer->vehicles[1].kind, 1);
  EXPECT_EQ(renderer->vehicles[1].modelName, "golfcar");
  EXPECT_EQ(renderer->vehicles[1].entity.get(), golf);

  // Without the rule one record; a dead entity makes the update rebuild.
  delete scene.gameRule;
  scene.gameRule = new NamedRule(&scene, "normal");
  golf->destroy();
  renderer->updateVehicleRecords();
  EXPECT_EQ(renderer->vehicles.size(), 1u);
}

TEST_F(Vehicles, SpeedFactorOfACarAtRestDecaysAndWobbleStaysInRangeAndStillWhilePaused) {
  ecs::Entity* e = car(5, 2);
  model("buggy", {"body"});
  usePlayer(e, "buggy");
  WorldObjectDesc& record = renderer->vehicles[0];
  record.speedFactor = 1.0f;
  renderer->updateVehicleRecords();
  EXPECT_NEAR(record.speedFactor, 0.5f, 1e-6f);  // 1 + 0.1 x 5 x (0 - 1)
  renderer->updateVehicleRecords();
  EXPECT_NEAR(record.speedFactor, 0.25f, 1e-6f);
  EXPECT_FLOAT_EQ(record.position[1], 1.5f);

  renderer->frameTime = 3.0f;  // overshoots: only the clamp keeps it in range
  SetRandomSeed(7);
  for (int32_t i = 0; i < 200; ++i) {
    renderer->updateVehicleModel(0, "buggy");
    ASSERT_GE(record.wobble, -5.0f);
    ASSERT_LE(record.wobble, 5.0f);
  }
  scene.levelFlow().paused = true;
  const float still = record.wobble;
  for (int32_t i = 0; i < 5; ++i) renderer->updateVehicleModel(0, "buggy");
  EXPECT_EQ(record.wobble, still);
}

TEST_F(Vehicles, ChassisMatrixIsTheProductInItsOrderAndWheelsFollowTheirBodies) {
  selectMode(2);
  ecs::Entity* e = car(5, 2);
  e->getComponent<RigidBody>()->bodies[0]->SetTransform(b2Vec2(5, 2), 0.3f);
  cObjectEntry* m =
      model("buggy", {"body", "kerek_balelso01", "fek_balelso01", "felfugg_elso0101", "felfugg_hatso0201", "other"});
  usePlayer(e, "buggy");
  scene.levelFlow().paused = true;  // the wobble stays 0
  renderer->updateVehicleRecords();
  renderer->updateVehicleModel(0, "buggy");

  // Both sets at the same height: pitch 0.
  const MATRIX4 expected = handChassis(0.3f, 0.0f, renderer->vehicles[0].position);
  expectMatrixNear(matrixOf(m, "body"), expected);
  expectMatrixNear(matrixOf(m, "other"), expected);
  EXPECT_EQ(modeOf(m, "other"), 1);
  for (const char* posed : {"kerek_balelso01", "fek_balelso01", "felfugg_elso0101", "felfugg_hatso0201"}) {
    EXPECT_EQ(modeOf(m, posed), -1) << posed;
  }
  EXPECT_FLOAT_EQ(renderer->playerPosition[0], expected.m[12]);
  EXPECT_EQ(renderer->vehicles[0].partMatrices.size(), 6u);
}

TEST_F(Vehicles, FourPartsPerSetPoseEightWheelsAndNoBrakesAndArmsTurnByTheSpringFactor) {
  selectMode(2);
  ecs::Entity* e = car(5, 2, 4);
  std::vector<std::string> names = {"body", "fek_balelso01"};
  for (int32_t i = 1; i <= 4; ++i) {
    names.push_back("RightWheel0" + std::to_string(i));
    names.push_back("LeftWheel0" + std::to_string(i));
  }
  cObjectEntry* m = model("tractor", names);
  usePlayer(e, "tractor");
  renderer->updateVehicleModel(0, "tractor");
  for (size_t i = 2; i < names.size(); ++i) EXPECT_EQ(modeOf(m, names[i]), -1) << names[i];
  EXPECT_EQ(modeOf(m, "fek_balelso01"), 1);

  // The arm: atan2(d, factor), negated for wheel 3.
  cObjectEntry* arms = model("arms", {"arm"});
  const MATRIX4 chassis = pose::identity();
  const VECTOR3 wheel{0, 0.7f, 0}, mount{0, 0, 0};
  const float d = 0.7f + 0.3f;
  renderer->poseArmMeshes(arms, "arm", wheel, mount, chassis, 2, 1.2f);
  expectMatrixNear(matrixOf(arms, "arm"), rotateX(std::atan2(d, 1.2f)));
  renderer->poseArmMeshes(arms, "arm", wheel, mount, chassis, 3, 1.0f);
  expectMatrixNear(matrixOf(arms, "arm"), rotateX(-std::atan2(d, 1.0f)));
}

TEST_F(Vehicles, Buggy02ArmsUseTheLongerSpringFactor) {
  selectMode(2);
  ecs::Entity* e = car(5, 2);
  // Lift the front wheels so the arms have a distance to turn by.
  for (int32_t p = 0; p < 2; ++p) e->getComponent<DualWheels>()->sets[0].bodies[p]->SetTransform(b2Vec2(6, 2.2f), 0);
  cObjectEntry* a = model("buggy02", {"felfugg_elso0201"});
  cObjectEntry* b = model("buggy03", {"felfugg_elso0201"});
  usePlayer(e, "buggy02");
  scene.levelFlow().paused = true;
  renderer->updateVehicleModel(0, "buggy02");
  renderer->updateVehicleModel(0, "buggy03");
  const MATRIX4 ma = matrixOf(a, "felfugg_elso0201"), mb = matrixOf(b, "felfugg_elso0201");
  // The same chassis, a flatter arm for the longer factor.
  EXPECT_GT(std::fabs(mb.m[5] - ma.m[5]) + std::fabs(mb.m[6] - ma.m[6]), 1e-4f);
}

// A life lost gives the driver back his energy; the last one ends the run
// as a renderer end (reason 4), and with it the game-over report.
TEST_F(Vehicles, WreckRunsItsStagesAndCostsALife) {
  selectMode(5);  // wreck and lives
  antMenu front;
  const testsupport::FrontEndOf current(*scope.state, front);
  ecs::Entity* e = car(5, 2);
  extraSoldier* soldier = e->addComponent<extraSoldier>();
  scene.player = e;
  jzvrender& r = *renderer;
  SetRandomSeed(3);
  for (int32_t lives : {2, 1}) {
    front.worldValues().lives = lives;
    soldier->health = 10;
    scene.worldValues().gameState = 0;
    r.startWreckSequence(1);
    EXPECT_FLOAT_EQ(front.worldValues().wreckTimer, 20.0f);
    r.values.wreckTimer = 1.4f;
    r.updateWreckSequence(1.39f);
    EXPECT_EQ(r.values.wreckStage, 1);
    r.startWreckSequence(0);  // ignored while running
    r.updateWreckSequence(0.02f);
    EXPECT_EQ(r.values.wreckStage, 2);
    r.updateWreckSequence(0.49f);
    EXPECT_EQ(r.values.wreckStage, 2);
    r.updateWreckSequence(0.02f);
    EXPECT_EQ(r.values.wreckStage, 3);
    for (int32_t stage = 3; stage < 6; ++stage) {
      float t = 0;
      while (r.values.wreckStage == stage) {
        r.updateWreckSequence(0.01f);
        t += 0.01f;
        ASSERT_LT(t, 1.0f);
      }
      EXPECT_GE(t, 0.39f);
      EXPECT_LE(t, 0.82f);
    }
    while (r.values.wreckStage == 6) r.updateWreckSequence(0.01f);
    EXPECT_EQ(front.worldValues().lives, lives - 1);
    if (lives == 2) {
      EXPECT_EQ(r.values.wreckStage, 0);
      EXPECT_FLOAT_EQ(soldier->health, 100.0f);
      EXPECT_FALSE(scene.run.finished) << "a life was left";
    } else {
      EXPECT_EQ(r.values.wreckStage, 10);
      EXPECT_EQ(scene.worldValues().gameState, 4);
      EXPECT_TRUE(scene.run.finished) << "the last life's wreck ends the run";
      EXPECT_EQ(scene.run.finishReason, 4);
    }
  }
}

TEST_F(Vehicles, TurretPosesExactNamesCapturesItsRestOnceAndPublishesPoints) {
  cObjectEntry* m = model("tank01", {"Cabin", "Cabin2", "MachineGun", "csavo", "Box048"});
  jzvrender& r = *renderer;
  scene.worldValues().effectPoints[1] = {7, 7, 7};
  r.soldierState[2] = 90.0f;
  const MATRIX4 chassis = pose::translation(1, 2, 3);
  m->GetMesh("Cabin2")->SetMatrix(chassis);
  r.poseTankTurret(m, chassis);
  EXPECT_EQ(r.values.turretRestCapture, 0);
  EXPECT_EQ(modeOf(m, "Cabin2"), 1);
  expectMatrixNear(matrixOf(m, "Cabin2"), chassis);
  EXPECT_EQ(modeOf(m, "Cabin"), -1);
  expectMatrixNear(matrixOf(m, "Cabin"), rotateX(90.0f * kDeg) * chassis);
  EXPECT_EQ(sMeshRenderState::Read(m->GetMesh("Box048")->RenderState->Visible), 0);
  EXPECT_FLOAT_EQ(scene.worldValues().effectPoints[0].x, 1.0f);  // csavo's translation
  EXPECT_FLOAT_EQ(scene.worldValues().effectPoints[1].x, 7.0f);  // no "loves1"

  // A changed local matrix is not seen until the capture is asked again.
  m->GetMesh("csavo")->SetLocalMatrix(pose::translation(0, 0, 5));
  r.poseTankTurret(m, chassis);
  EXPECT_FLOAT_EQ(scene.worldValues().effectPoints[0].y, 2.0f);
  r.values.turretRestCapture = 1;
  r.poseTankTurret(m, chassis);
  EXPECT_NE(scene.worldValues().effectPoints[0].y, 2.0f);
}

TEST_F(Vehicles, PlaneBankPausesWithoutFuelAndHighWheelsStopTurning) {
  selectMode(4);
  ecs::Entity* e = car(5, 10);
  Fuel* fuel = e->addComponent<Fuel>();
  fuel->amount = 0;
  e->addComponent<airplane1>();
  cObjectEntry* m = model("plane1", {"hull", "kerek_bal", "kerek_jobb"});
  usePlayer(e, "plane1");
  jzvrender& r = *renderer;
  e->getComponent<DualWheels>()->sets[0].bodies[0]->SetTransform(b2Vec2(5, 9), 1.0f);

  r.updateVehicleModel(0, "plane1");  // mode 4 hands over to the plane posing
  EXPECT_EQ(r.values.vehicle.bankPhase, 0.0f);
  // 10 above the ground: the wheel keeps angle 0.
  MATRIX4 wheel = matrixOf(m, "kerek_bal");
  EXPECT_NEAR(wheel.m[1], 0.0f, 1e-5f);
  EXPECT_EQ(modeOf(m, "kerek_bal"), -1);
  fuel->amount = 1;
  r.updateVehicleModel(0, "plane1");
  EXPECT_FLOAT_EQ(r.values.vehicle.bankPhase, 0.1f);
  fuel->amount = 0;
  r.updateVehicleModel(0, "plane1");
  EXPECT_FLOAT_EQ(r.values.vehicle.bankPhase, 0.1f);
  EXPECT_FLOAT_EQ(scene.worldValues().effectPoints[0].x, 5.0f);

  // Record 1 stops after publishing: its hull keeps its matrix.
  const WorldObjectDesc copy = r.vehicles[0];
  r.vehicles.push_back(copy);
  m->GetMesh("hull")->SetMatrix(pose::translation(9, 9, 9));
  r.updatePlaneModel(1, "plane1");
  EXPECT_FLOAT_EQ(matrixOf(m, "hull").m[12], 9.0f);
}

TEST_F(Vehicles, ThePlanePostsItsBombPointForTheLaunchers) {
  selectMode(4);
  ecs::Entity* e = car(5, 10);
  e->addComponent<Fuel>()->amount = 1;
  e->addComponent<airplane1>();
  model("plane1", {"hull", "kerek_bal", "kerek_jobb"});
  usePlayer(e, "plane1");
  renderer->updateVehicleModel(0, "plane1");
  const VECTOR2 bomb = scene.launcherShared.shotPoints.bomb;
  EXPECT_NE(bomb.y, 0.0f);
  EXPECT_EQ(bomb.x, scene.worldValues().effectPoints[5].x);
  EXPECT_EQ(bomb.y, scene.worldValues().effectPoints[5].y);
}

struct Camera : Vehicles {
  void SetUp() override {
    Vehicles::SetUp();
    kernel->m_d3d = new cXD3D(kernel);
    kernel->m_d3d->OnTargetBound(1500, 1000);
    ecs::Entity* e = car(50, 2);
    usePlayer(e, "buggy");
  }
  void TearDown() override {
    delete kernel->m_d3d;
    kernel->m_d3d = nullptr;
    Vehicles::TearDown();
  }
  void frame(float dt) {
    renderer->frameTime = dt;
    renderer->updateCamera();
  }
  VECTOR3 eye() const { return kernel->m_manCamera->State().eyeInput; }
};

TEST_F(Camera, FirstShotChangeWaitsFourSecondsAndResetRestartsWithShotThree) {
  VehicleValues& v = renderer->values.vehicle;
  renderer->vehicles[0].position[0] = 50;  // mid ground: shot 3
  for (int32_t i = 0; i < 39; ++i) frame(0.1f);
  EXPECT_EQ(v.currentShot, 0);
  for (int32_t i = 0; i < 3; ++i) frame(0.1f);
  EXPECT_EQ(v.currentShot, 3);
  EXPECT_EQ(v.previousShot, 0);
  EXPECT_GE(v.shotDuration, 3.0f);
  EXPECT_LE(v.shotDuration, 5.0f);

  antMenu front;
  const testsupport::FrontEndOf current(*scope.state, front);
  front.worldValues().renderResetPending = 1;
  v.currentShot = 0;
  frame(0.1f);
  EXPECT_EQ(v.currentShot, 3);
  EXPECT_EQ(v.previousShot, 3);
  EXPECT_FLOAT_EQ(v.shotTimer, 0.1f);
  EXPECT_EQ(front.worldValues().renderResetPending, 0);

  // Within 80 of the ground's end: shot 4 at the next change.
  renderer->vehicles[0].position[0] = 150;
  v.shotTimer = v.shotDuration + 0.01f;
  frame(0.1f);
  EXPECT_EQ(v.currentShot, 4);
}

TEST_F(Camera, WideScreensMoveTheEyeBackAndTheLensFollowsTheAspect) {
  renderer->vehicles[0].position[0] = 50;
  frame(0.0f);
  const float narrow = eye().z;
  kernel->m_d3d->OnTargetBound(2000, 1000);
  frame(0.0f);
  EXPECT_NEAR(eye().z, narrow - 6.0f, 1e-4f);
  cManCamera* camera = kernel->m_manCamera;
  EXPECT_FLOAT_EQ(camera->GetFov(), 50.0f * (1000.0f / 2000.0f) * 1.6f);
  EXPECT_FLOAT_EQ(camera->GetNear(), 1.0f);
  EXPECT_FLOAT_EQ(camera->GetFar(), 8000.0f);
}

TEST_F(Vehicles, MagnetArcsFollowTheirCarAndAPhaseBelowZeroRestartsAtOne) {
  ecs::Entity* e = car(5, 2);
  extramagnet* magnet = e->addComponent<extramagnet>();
  magnet->phases[0] = 0.1f;
  magnet->phases[2] = 0.5f;
  renderer->frameTime = 0.1f;
  renderer->drawMagnetArcs();
  EXPECT_FLOAT_EQ(magnet->phases[2], 0.5f) << "nothing moves while the magnet is off";
  renderer->events().magnetActive = 1;
  renderer->drawMagnetArcs();
  EXPECT_FLOAT_EQ(magnet->phases[0], 1.0f);
  EXPECT_NEAR(magnet->phases[2], 0.1f, 1e-6f);
  ASSERT_NE(renderer->magnetLines, nullptr);
  ASSERT_GT(renderer->magnetLines->GetVertexCount(), 0);
  float a[3], b[3];
  ASSERT_TRUE(renderer->magnetLines->GetLine(0, a, b));
  EXPECT_NEAR(a[0], 5.0f + magnet->bolts[0][0].x, 1e-4f);
  EXPECT_NEAR(a[1], 2.0f + magnet->bolts[0][0].y, 1e-4f);
}

TEST(MagnetArcs, ColourRunsFromOpaqueWhiteToBlue) {
  EXPECT_EQ(magnetArcColour(1.0f), 0xFFFFFFFFu);
  // 0xFF1E7DB9 (30, 125, 185) with red and blue exchanged.
  EXPECT_EQ(magnetArcColour(0.0f), 0xFFB97D1Eu);
}

}  // namespace
}  // namespace zqv::worldtest

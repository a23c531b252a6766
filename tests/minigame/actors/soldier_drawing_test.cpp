// The enemies drawn through a recording canvas: the in-view window, the
// frame and gun meshes, a burst's flying pieces, the plane model, the
// change and reward labels, and the frame entry's gates.
#include "minigame/actors/soldier_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../hud_support.h"
#include "minigame/actors/soldier_frame_step.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/object_components.h"
#include "minigame/components/projectile_launcher.h"
#include "minigame/world/jzvrender.h"

namespace soldier_drawing_cases {

using namespace zqv;

struct Draw {
  cMesh* mesh;
  MATRIX4 matrix;
};
struct Label {
  VECTOR3 at;
  std::string text;
  float alpha;
};

// Frame meshes are stand-in addresses: the drawing only hands them back.
class RecordingCanvas : public SoldierCanvas {
 public:
  const std::vector<cMesh*>& frames(const std::string& name) override {
    auto found = animations.find(name);
    return found != animations.end() ? found->second : none;
  }
  VECTOR3 meshCentre(cMesh*) override { return VECTOR3(0, 1, 0); }
  void drawMesh(cMesh* mesh, const MATRIX4& matrix) override { draws.push_back({mesh, matrix}); }
  bool drawModel(const char* name, const MATRIX4& matrix) override {
    models.push_back(name);
    modelMatrix = matrix;
    return true;
  }
  void setWorldIdentity() override { ++identities; }
  void addLabel(const VECTOR3& at, const std::string& text, const float colour[4]) override {
    labels.push_back({at, text, colour[3]});
  }
  void addMiniLine(const VECTOR3&, const VECTOR3&, uint32_t, float) override { ++miniLines; }
  void addGunLine(const VECTOR3&, const VECTOR3&, uint32_t, float) override { ++gunLines; }

  std::vector<cMesh*> meshes(int32_t count, int32_t base) {
    std::vector<cMesh*> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(reinterpret_cast<cMesh*>(&slots[base + i]));
    return out;
  }

  std::map<std::string, std::vector<cMesh*>> animations;
  std::vector<cMesh*> none;
  std::vector<Draw> draws;
  std::vector<std::string> models;
  MATRIX4 modelMatrix{};
  std::vector<Label> labels;
  int32_t identities = 0, miniLines = 0, gunLines = 0;
  long slots[32] = {};
};

class SoldierDrawing : public HudFrontEnd {
 protected:
  void SetUp() override {
    HudFrontEnd::SetUp();
    select("minigame_TankvsZombie");
    canvas.animations["walk"] = canvas.meshes(4, 0);
    canvas.animations["gun"] = canvas.meshes(2, 10);
    canvas.animations["burst"] = canvas.meshes(6, 20);
  }
  SoldierRecord& enemy(int32_t kind, float x, const char* animation = "walk") {
    ecs::Entity* entity = world->entities->createEntity().get();
    soldier = entity->addComponent<extraSoldier>();
    SoldierRecord record;
    record.kind = kind;
    record.x = x;
    record.bodyAnimation = animation;
    record.actors.first = entity;
    menu->soldierStep().soldiers.push_back(record);
    return menu->soldierStep().soldiers.back();
  }

  RecordingCanvas canvas;
  SoldierFrame frame;
  extraSoldier* soldier = nullptr;
};

TEST_F(SoldierDrawing, GroundEnemyDrawsItsFrameAndGunOnlyInsideTheWindowAhead) {
  SoldierRecord& record = enemy(3, 10.0f);
  record.gunAnimation = "gun";
  record.frameRate = 30;
  record.animTime = 0.1f;  // frame 3 of the walk, 3 mod 2 = 1 of the gun
  drawSoldier(scene, record, canvas, frame);
  ASSERT_EQ(canvas.draws.size(), 2u);
  EXPECT_EQ(canvas.draws[0].mesh, canvas.animations["walk"][3]);
  EXPECT_EQ(canvas.draws[1].mesh, canvas.animations["gun"][1]);
  EXPECT_EQ(record.frameCount, 4);
  EXPECT_FLOAT_EQ(soldier->modelOffset[0], 10.0f) << "the drawn position for the actors' shots";

  for (const auto& [x, drawn] : {std::pair{50.5f, false}, {49.5f, true}, {-20.5f, false}}) {
    canvas.draws.clear();
    record.x = x;
    drawSoldier(scene, record, canvas, frame);
    EXPECT_EQ(!canvas.draws.empty(), drawn) << x;
    EXPECT_FLOAT_EQ(soldier->modelOffset[0], x) << "placed even when out of view";
  }

  canvas.draws.clear();
  record.x = 10.0f;
  record.bodyAnimation = "missing";
  drawSoldier(scene, record, canvas, frame);
  EXPECT_TRUE(canvas.draws.empty());
  soldier->flagC = 0;
  record.bodyAnimation = "walk";
  drawSoldier(scene, record, canvas, frame);
  EXPECT_TRUE(canvas.draws.empty()) << "a hidden enemy";
}

TEST_F(SoldierDrawing, BurstPiecesFlyApartAndFallForTwoAndAHalfSeconds) {
  SoldierRecord& record = enemy(3, 5.0f, "burst");
  record.animMode = 2;
  record.phaseA = 0.3f;
  record.phaseB = 0.7f;
  frame.dt = 0.1f;
  std::vector<float> firstHeights;
  float lastSpread = 0;
  int32_t steps = 0;
  for (; record.animTime < 2.5f; record.animTime += frame.dt, ++steps) {
    canvas.draws.clear();
    drawSoldier(scene, record, canvas, frame);
    ASSERT_EQ(canvas.draws.size(), 6u) << "one draw a piece";
    float low = 1e9f, high = -1e9f;
    for (const Draw& d : canvas.draws) {
      low = std::min(low, d.matrix.m[12] + d.matrix.m[14]);
      high = std::max(high, d.matrix.m[12] + d.matrix.m[14]);
    }
    EXPECT_GE(high - low, lastSpread - 1e-4f) << "pieces only move apart";
    lastSpread = high - low;
    if (firstHeights.empty()) {
      for (const Draw& d : canvas.draws) firstHeights.push_back(d.matrix.m[13]);
    }
  }
  EXPECT_GT(lastSpread, 1.0f);
  for (size_t i = 0; i < record.pieceVelocities.size(); ++i) {
    EXPECT_LT(record.pieceVelocities[i].y, 0.0f) << "piece " << i << " falls by the end";
  }
  canvas.draws.clear();
  drawSoldier(scene, record, canvas, frame);
  EXPECT_TRUE(canvas.draws.empty()) << "the burst is over after 2.5 s";
}

TEST_F(SoldierDrawing, PlaneModelSitsBelowItsRecordAndMarksItsDrawnPosition) {
  SoldierRecord& record = enemy(2, 12.0f, "");
  record.y = 8.0f;
  record.z = 2.0f;
  drawSoldier(scene, record, canvas, frame);
  ASSERT_EQ(canvas.models, std::vector<std::string>{"plane"});
  EXPECT_FLOAT_EQ(canvas.modelMatrix.m[12], 12.0f);
  EXPECT_FLOAT_EQ(canvas.modelMatrix.m[13], 7.0f);
  EXPECT_FLOAT_EQ(soldier->modelOffset[1], 7.0f);
  EXPECT_EQ(canvas.miniLines, 0) << "trails only in the moon game";
}

TEST_F(SoldierDrawing, RiderShowsItsChangeAndGroundEnemyItsRewardWhereCountsAreShown) {
  SoldierRecord& rider = enemy(1, 0.0f, "");
  soldier->value1 = -150.7f;
  soldier->value2 = 2.0f;
  drawSoldier(scene, rider, canvas, frame);
  ASSERT_EQ(canvas.labels.size(), 1u);
  EXPECT_EQ(canvas.labels[0].text, "-150");
  EXPECT_FLOAT_EQ(canvas.labels[0].alpha, 1.0f);
  const float startY = canvas.labels[0].at.y;
  soldier->value2 = 0.5f;
  drawSoldier(scene, rider, canvas, frame);
  EXPECT_FLOAT_EQ(canvas.labels[1].alpha, 0.25f);
  EXPECT_FLOAT_EQ(canvas.labels[1].at.y - startY, 7.5f) << "the number rises as it fades";

  canvas.labels.clear();
  SoldierRecord& zombie = enemy(3, 5.0f, "");
  soldier->rewardPoints = 25.0f;
  soldier->rewardTime = soldier->rewardLength = 2.0f;
  drawSoldier(scene, zombie, canvas, frame);
  EXPECT_TRUE(canvas.labels.empty()) << "the tank game shows no reward counts";

  select("minigame_FlyRacer");
  SoldierRecord& rifleman = enemy(3, 5.0f, "");
  soldier->rewardPoints = 25.0f;
  soldier->rewardTime = 1.0f;
  soldier->rewardLength = 2.0f;
  drawSoldier(scene, rifleman, canvas, frame);
  ASSERT_EQ(canvas.labels.size(), 1u);
  EXPECT_EQ(canvas.labels[0].text, "10") << "the flying game counts 10 a kill";
  EXPECT_FLOAT_EQ(canvas.labels[0].alpha, 0.5f);
}

TEST_F(SoldierDrawing, FrameEntryDrawsNothingOutOfGameAndStepsTheGunOnlyWhileRunning) {
  enemy(3, 10.0f);
  TankGunState gun;
  TankAngles angles;
  frame.dt = 0.1f;
  frame.t = 1.0f;
  frame.muzzle = VECTOR3(1, 1, 0);
  scene.enemyUpkeep().gunFireTimer = 1.0f;
  drawSoldiers(scene, *menu, canvas, frame, gun, angles);
  EXPECT_EQ(canvas.identities, 0);
  EXPECT_TRUE(canvas.draws.empty());

  frame.inGameLastFrame = 1;
  scene.run.running = false;
  drawSoldiers(scene, *menu, canvas, frame, gun, angles);
  EXPECT_EQ(canvas.identities, 1);
  EXPECT_EQ(canvas.draws.size(), 1u);
  EXPECT_TRUE(scene.soldierShots.empty()) << "no gun while the scene stands";
  EXPECT_NE(angles.gunSway, 0.0f) << "the angles move in any case";

  scene.run.running = true;
  drawSoldiers(scene, *menu, canvas, frame, gun, angles);
  EXPECT_EQ(scene.soldierShots.size(), 1u);
  EXPECT_EQ(canvas.miniLines, 1) << "the new bullet's tracer";
  EXPECT_EQ(canvas.gunLines, 40) << "the cannon's aiming arc in the tank game";
}

// The world frame's step reads the gun, the seat and the cannon from the
// posed tank's points and hands the angles back to the turret and the aim.
TEST_F(SoldierDrawing, PosedTankPointsAimTheGunAndTheAnglesGoBackToTheTurret) {
  jzvrender renderer;
  renderer.frameTime = 0.1f;
  renderer.gameTime = 1.0f;
  scene.worldValues().effectPoints[0] = VECTOR3(5, 6, 1);   // the cannon's pivot
  scene.worldValues().effectPoints[1] = VECTOR3(12, 4, 0);  // the muzzle
  scene.worldValues().effectPoints[2] = VECTOR3(3, 7, 0);   // the rider's seat
  scene.worldValues().effectPoints[3] = VECTOR3(99, 99, 99);
  scene.worldValues().effectPoints[4] = VECTOR3(10, 4, 0);  // the barrel's rear
  const SoldierFrame f = soldierFrameOf(renderer, scene, 1);
  EXPECT_EQ(f.muzzle.x, 12.0f);
  EXPECT_EQ(f.barrelRear.x, 10.0f);
  EXPECT_EQ(f.riderSeat.y, 7.0f);
  EXPECT_EQ(f.dt, 0.1f);
  EXPECT_EQ(f.t, 1.0f);
  EXPECT_EQ(f.markers, &scene.launcherShared.aimPoints);
  EXPECT_EQ(scene.enemyUpkeep().gunPivot.y, 6.0f) << "the front end's aim starts at the cannon";
  EXPECT_EQ(scene.worldValues().gunMuzzle.x, 12.0f) << "the gun smoke comes out of the muzzle";

  scene.enemyUpkeep().gunFireTimer = 1.0f;
  scene.run.running = true;
  TankGunState gun;
  TankAngles angles;
  drawSoldiers(scene, *menu, canvas, f, gun, angles);
  ASSERT_EQ(scene.soldierShots.size(), 1u);
  const GunBullet bullet = readGunBullet(scene.soldierShots[0]);
  EXPECT_FLOAT_EQ(bullet.direction.x, 1.0f) << "along the barrel, rear to muzzle";
  EXPECT_FLOAT_EQ(bullet.direction.y, 0.0f);

  publishTankAngles(renderer, scene, angles);
  EXPECT_EQ(renderer.soldierState[2], angles.cabinAngle) << "the turret turns by the cabin angle";
  EXPECT_EQ(renderer.gunAngle, angles.gunElevation);
  EXPECT_EQ(scene.launcherShared.shotPoints.gunAngle, angles.gunElevation);
  EXPECT_EQ(scene.launcherShared.shotPoints.launch.x, 5.0f) << "turret shots leave from the cannon";
}

TEST_F(SoldierDrawing, FrameStepMovesTheTurretOnlyWhileTheFrontEndWasInGame) {
  jzvrender renderer;
  renderer.frameTime = 0.1f;
  renderer.gameTime = 1.0f;
  int32_t inGame = 0;
  int32_t gunStops = 0;
  const auto step = soldierFrameStep(
      renderer, {[this] { return menu.get(); }, [&inGame] { return inGame; }, [&gunStops] { ++gunStops; }});
  step(0);
  EXPECT_EQ(renderer.soldierState[2], 0.0f);
  inGame = 1;
  step(0);
  step(0);
  const float expected = std::sin(0.2f) * 12.0f - 12.0f;
  EXPECT_NEAR(renderer.gunAngle, expected, 1e-4f) << "the sway with the body level";
  EXPECT_LT(renderer.soldierState[2], 0.0f) << "the cabin eases towards its target";
  EXPECT_GT(renderer.soldierState[2], expected);

  scene.run.running = true;
  scene.enemyUpkeep().gunFireTimer = -0.5f;
  step(0);
  EXPECT_EQ(gunStops, 1) << "a spent fire timer stops the gun's loop";
  EXPECT_EQ(scene.enemyUpkeep().gunFireTimer, 0.0f);
}

}  // namespace soldier_drawing_cases

// The world frame: the launch screen, the terrain shade, the wheels' skid
// and digging, and what a frame at each readiness runs.
#include <box2d/box2d.h>

#include <memory>
#include <string>

#include "../factory_support.h"
#include "draw2d/line_batch.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/internal/frame_draw.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

using WorldFrame = WorldFixture;

TEST_F(WorldFrame, TheLaunchScreenFadesOnceAChange) {
  jzvrender& r = *renderer;
  WorldValues& v = renderer->values;
  EXPECT_FALSE(r.frameDraw().updateLaunchScreen()) << "shown at start with no shown slot";
  v.shownSlot = 1;
  EXPECT_TRUE(r.frameDraw().updateLaunchScreen()) << "out when the shown slot has its world";
  EXPECT_EQ(r.launchScreenShown, 0);
  EXPECT_FALSE(r.frameDraw().updateLaunchScreen());
  v.preparingSlot = 1;
  EXPECT_TRUE(r.frameDraw().updateLaunchScreen()) << "in while the shown slot is prepared";
  EXPECT_EQ(r.launchScreenShown, 1);
  v.preparingSlot = 2;
  r.segments.emplace_back();
  v.currentSegment = 0;
  EXPECT_FALSE(r.frameDraw().updateLaunchScreen()) << "the current segment has no world yet";
  r.segments[0].hasWorld = 1;
  EXPECT_TRUE(r.frameDraw().updateLaunchScreen());
}

TEST_F(WorldFrame, TheTerrainShadeMovesATenthTowardTheBakedFlag) {
  jzvrender& r = *renderer;
  WorldValues& v = renderer->values;
  v.shownSlot = 0;
  r.frameDraw().updateTerrainShadow();
  EXPECT_EQ(v.terrainShadow, 1.0f) << "without a projector nothing moves";

  cRayShadow projector(1);
  projector.segmentMeshes.resize(3, nullptr);
  projector.columnFlags = {1, 0};
  r.rayShadows[0].push_back(&projector);
  r.playerPosition[0] = 20;  // column 1: not baked
  r.frameDraw().updateTerrainShadow();
  EXPECT_FLOAT_EQ(v.terrainShadow, 0.95f);
  r.frameDraw().updateTerrainShadow();
  EXPECT_FLOAT_EQ(v.terrainShadow, 0.905f);
  r.playerPosition[0] = 5;
  r.frameDraw().updateTerrainShadow();
  EXPECT_FLOAT_EQ(v.terrainShadow, 0.9145f);
  v.preparingSlot = 0;  // the shown slot under preparation is not read
  r.frameDraw().updateTerrainShadow();
  EXPECT_FLOAT_EQ(v.terrainShadow, 0.9145f);
  r.rayShadows[0].clear();
  projector.segmentMeshes.clear();
}

struct WheelDigging : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    scope.state->scene = level.scene.get();
    modeSettings().mode = 2;
    modeSettings().tankVehicle = 0;
    map = level.scene->getGround(level.scene->groundsPart().currentGround).get()->getComponent<HeightMap2d>();
    map->heights.assign(400, 0.0f);
    map->deformation.assign(400, 0.0f);
    car = level.world->entities->createEntity();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    carBody = level.physics(0)->CreateBody(&def);
    car.get()->addComponent<RigidBody>(carBody);
    wheels = car.get()->addComponent<DualWheels>();
    for (int32_t slot = 0; slot < 2; ++slot) {
      def.position.Set(50.0f + static_cast<float>(slot), 0);
      b2Body* wheel = level.physics(0)->CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = 0.5f;
      wheel->CreateFixture(&circle, 1.0f);
      wheels->sets[0].bodies[slot] = wheel;
    }
    wheels->sets[0].contacts[0] = 1;
    level.scene->player = car;
    level.scene->run.running = true;
  }
  void TearDown() override {
    scope.state->scene = nullptr;
    WorldFixture::TearDown();
  }
  bool dug() const {
    for (float h : map->heights) {
      if (h != 0.0f) return true;
    }
    return false;
  }
  factory_support::Level level;
  EntityHandle car;
  b2Body* carBody = nullptr;
  DualWheels* wheels = nullptr;
  HeightMap2d* map = nullptr;
};

TEST_F(WheelDigging, SkidUsesWheelOneUnlessTheSetHasFour) {
  jzvrender& r = *renderer;
  carBody->SetLinearVelocity(b2Vec2(0.5f, 0));
  wheels->sets[0].bodies[1]->SetAngularVelocity(-10);
  EXPECT_FLOAT_EQ(r.frameDraw().wheelSkid(0, 0, car.get()), 4.5f) << "|-0.5 - 0.5 x -10|";
  wheels->wheelsPerSet = 4;
  EXPECT_FLOAT_EQ(r.frameDraw().wheelSkid(0, 0, car.get()), 0.5f);
  carBody->SetLinearVelocity(b2Vec2(0.5f, 0.6f));
  EXPECT_EQ(r.frameDraw().wheelSkid(0, 0, car.get()), 0.0f) << "not while it moves up or down";
}

TEST_F(WheelDigging, SlowCarsDigNoJoltCraterButASpinningWheelDigs) {
  jzvrender& r = *renderer;
  const float dt = 1.0f / 60.0f;
  carBody->SetLinearVelocity(b2Vec2(0.5f, 3));  // a big jolt, but slow in x
  for (int32_t i = 0; i < 4; ++i) r.frameDraw().digWheels(dt);
  EXPECT_FALSE(dug());

  for (int32_t i = 0; i < 3; ++i) r.frameDraw().digWheels(dt);
  carBody->SetLinearVelocity(b2Vec2(2, 3));
  r.frameDraw().digWheels(dt);  // phase 0: the front wheel's jolt
  EXPECT_LT(map->heights[102], 0.0f);
  EXPECT_EQ(map->heights[98], 0.0f);

  map->heights.assign(400, 0.0f);
  map->deformation.assign(400, 0.0f);
  carBody->SetLinearVelocity(b2Vec2(0.5f, 0));
  wheels->sets[0].bodies[1]->SetAngularVelocity(-10);
  r.frameDraw().digWheels(dt);  // phase 1: the rear wheel is off the ground
  EXPECT_FALSE(dug());
  r.frameDraw().digWheels(dt);  // phase 2: the front wheel's skid
  EXPECT_NEAR(map->heights[102], -0.003f * 0.5f * 0.9045f, 1e-6f);

  level.scene->run.running = false;
  map->heights.assign(400, 0.0f);
  for (int32_t i = 0; i < 4; ++i) r.frameDraw().digWheels(dt);
  EXPECT_FALSE(dug()) << "only while the race runs";
}

// A drawn frame runs the magnet arcs with its effects: a magnetised car's
// arcs are regenerated and their phases fall.
TEST_F(WheelDigging, ADrawnFrameAdvancesTheArcsOfAMagnetisedCar) {
  jzvrender& r = *renderer;
  r.readiness = 7;
  r.frameTime = 0.1f;
  r.onStartMagnet(car.get());
  const extramagnet* magnet = car.get()->getComponent<extramagnet>();
  ASSERT_NE(magnet, nullptr);
  r.drawWorld();
  EXPECT_NEAR(magnet->phases[2], 0.1f, 1e-6f);
  EXPECT_FALSE(magnet->bolts[0].empty());
  ASSERT_NE(r.magnetLines, nullptr);
  EXPECT_GT(r.magnetLines->GetVertexCount(), 0);
}

TEST_F(WorldFrame, BelowReadinessSevenOnlyTheSegmentsAndThePreparationRun) {
  jzvrender& r = *renderer;
  int32_t segmentSteps = 0;
  int32_t posed = 0;
  r.frameSteps.updateSegments = [&] { ++segmentSteps; };
  r.frameSteps.poseVehicle = [&](int32_t, const std::string&) { ++posed; };
  WorldObjectDesc car;
  car.modelName = "car";
  r.vehicles.push_back(car);
  r.drawWorld();
  EXPECT_EQ(segmentSteps, 0) << "no level set up";
  r.readiness = 5;
  r.addLabel(0, 0, 0, "", 1, 1, 1, 1);
  r.drawWorld();
  EXPECT_EQ(segmentSteps, 1);
  EXPECT_EQ(posed, 0);
  EXPECT_EQ(r.effects().labelCount(), 0u);
}

}  // namespace
}  // namespace zqv::worldtest

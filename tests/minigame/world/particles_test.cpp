// The world's particle emitters: bursts at the marker points, the ground
// change sparks, the wheel dust's skid and the ground tools' dust clouds.
#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

#include "../factory_support.h"
#include "effects/particle_world.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/internal/events.h"
#include "minigame/world/world_helpers.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

struct Particles : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    scope.state->scene = level.scene.get();
    for (cParticleWorld* world : {&shared, &dust}) {
      world->Init(400);
      world->m_update = [](const sParticleDesc&, sParticleDesc&, float) {};
    }
    renderer->sharedParticles = &shared;
    renderer->dustParticles = &dust;
    renderer->particleFrame = 0;
  }
  void TearDown() override {
    renderer->sharedParticles = nullptr;
    renderer->dustParticles = nullptr;
    scope.state->scene = nullptr;
    WorldFixture::TearDown();
  }
  static std::vector<sParticleDesc> Live(const cParticleWorld& world) {
    std::vector<sParticleDesc> live;
    for (int32_t i = 0; i < world.GetSlotCount(); ++i) {
      if (!world.IsFree(i)) live.push_back(world.GetParticle(i));
    }
    return live;
  }
  factory_support::Level level;
  cParticleWorld shared;
  cParticleWorld dust;
};

TEST_F(Particles, EachMarkerPointBurstsOnItsOwnFrameNewestFirst) {
  jzvrender& r = *renderer;
  r.effects().markerPoints = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  for (float expected : {3.0f, 2.0f, 1.0f}) {
    shared.Clear();
    r.emitParticles();
    const std::vector<sParticleDesc> live = Live(shared);
    ASSERT_EQ(live.size(), 10u);
    for (const sParticleDesc& p : live) EXPECT_EQ(p.position.x, expected);
  }
  EXPECT_TRUE(r.effects().markerPoints.empty());

  level.scene->levelFlow().paused = true;
  r.effects().markerPoints = {{1, 0, 0}};
  r.emitParticles();
  EXPECT_EQ(r.effects().markerPoints.size(), 1u) << "nothing while paused";
}

TEST_F(Particles, GroundChangeSparksSpreadOverTheHalfWidth) {
  jzvrender& r = *renderer;
  r.events().groundChanges.push_back(GroundChangeRecord{100, 5, 2, 40, 0});
  renderer->particleFrame = 7;  // the next frame is an eighth one
  r.emitParticles();
  const std::vector<sParticleDesc> sparks = Live(dust);
  ASSERT_EQ(sparks.size(), 15u);
  float low = 1e9f;
  float high = -1e9f;
  for (const sParticleDesc& p : sparks) {
    low = std::min(low, p.position.x);
    high = std::max(high, p.position.x);
    EXPECT_EQ(p.colour & 0xFFFFFFu, 250u | (60u << 8)) << "layer 0 sparks red";
  }
  EXPECT_NEAR(high - low, 28.0f, 4.0f) << "40 x 14 / 20, give or take the jitter";
  EXPECT_TRUE(r.events().groundChanges.empty());
}

// A car "testcar" whose four wheels stand at x 1 to 4 and whose exhaust
// "kipuf01" is at x 9; its entity's wheels spin at -20 rad/s moving at 5.
struct VehiclePass : Particles {
  void SetUp() override {
    Particles::SetUp();
    reader.Add("car/", "testcar",
               {{"chassis", 0, 1},
                {"kerek_jobbelso", 1, 2},
                {"kerek_jobbhatso", 2, 3},
                {"kerek_balelso", 3, 4},
                {"kerek_balhatso", 4, 5},
                {"kipuf01", 9, 10}});
    renderer->loadObjectFamily("car/", "testcar", 0, 0);
    model = Objects()->Lookup("testcar");
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      MATRIX4 at;
      MatrixIdentity(&at);
      at.m[12] = mesh->Name == "kipuf01" ? 9.0f : mesh->Name == "chassis" ? 0.0f : 1.0f;
      mesh->SetMatrix(at);
    }
    car = Car();
    renderer->vehicles.clear();
    renderer->vehicles.push_back(Record(car));
    renderer->particleFrame = 7;  // the next frame is an eighth one
  }
  EntityHandle Car() {
    EntityHandle entity = level.world->entities->createEntity();
    DualWheels* wheels = entity.get()->addComponent<DualWheels>();
    for (WheelSet& set : wheels->sets) {
      for (int32_t w = 0; w < 2; ++w) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2Body* body = level.physics(0)->CreateBody(&def);
        body->SetAngularVelocity(-20);
        body->SetLinearVelocity(b2Vec2(5, 0));
        set.bodies[w] = body;
        set.contacts[w] = 1;
      }
    }
    return entity;
  }
  WorldObjectDesc Record(const EntityHandle& entity) {
    WorldObjectDesc record = InitWorldRecord();
    record.entity = entity;
    record.modelName = "testcar";
    record.speedFactor = 0.5f;
    return record;
  }
  std::vector<sParticleDesc> Dust() const {
    std::vector<sParticleDesc> dust;
    for (const sParticleDesc& p : Live(shared)) {
      if ((p.colour & 0xFFFFFFu) == 0x838383u) dust.push_back(p);
    }
    return dust;
  }
  cObjectEntry* model = nullptr;
  EntityHandle car;
};

TEST_F(VehiclePass, SpinningWheelsThrowDustInTheHillClimbOnly) {
  modeSettings().mode = 2;
  renderer->emitParticles();
  const std::vector<sParticleDesc> dust = Dust();
  ASSERT_EQ(dust.size(), 4u) << "one grain a wheel";
  for (const sParticleDesc& p : dust) {
    EXPECT_EQ(p.position.x, 1.0f);
    EXPECT_EQ(p.position.y, -0.5f) << "half a unit below the wheel";
    EXPECT_FLOAT_EQ(p.position.z, -0.2f);
    EXPECT_FLOAT_EQ(p.velocity.x, (2 * 0.5f + 1.5f) * 0.5f);
  }

  // Nothing thrown at a crawl, nor off the ground.
  renderer->vehicles[0].speedFactor = 0.01f;
  shared.Clear();
  renderer->particleFrame = 7;
  renderer->emitParticles();
  EXPECT_TRUE(Dust().empty());

  modeSettings().mode = 1;
  renderer->vehicles[0].speedFactor = 0.5f;
  shared.Clear();
  renderer->particleFrame = 7;
  renderer->emitParticles();
  EXPECT_TRUE(Dust().empty()) << "no wheel dust outside the hill climb";
}

TEST_F(VehiclePass, ExhaustPuffsFromItsMeshAndTwiceOnNitro) {
  modeSettings().mode = 1;
  renderer->vehicles[0].exhaustNames = {"kipuf01"};
  renderer->worldOffset = VECTOR3{0, 2, 0};
  renderer->emitParticles();
  std::vector<sParticleDesc> puffs = Live(shared);
  ASSERT_EQ(puffs.size(), 1u);
  EXPECT_EQ(puffs[0].position.x, 9.0f);
  EXPECT_EQ(puffs[0].position.y, 2.0f) << "the world offset added";
  EXPECT_EQ(puffs[0].velocity.x, -0.5f);

  renderer->vehicles[0].wheelState = 1;
  shared.Clear();
  renderer->particleFrame = 7;
  renderer->emitParticles();
  puffs = Live(shared);
  ASSERT_EQ(puffs.size(), 2u);
  for (const sParticleDesc& p : puffs) {
    const uint32_t red = p.colour & 0xFF;
    const uint32_t blue = (p.colour >> 16) & 0xFF;
    EXPECT_LT(red, blue) << "blue smoke on nitro";
  }
  renderer->particleFrame = 0;
  shared.Clear();
  renderer->emitParticles();
  EXPECT_TRUE(Live(shared).empty()) << "only every eighth frame";
}

TEST_F(VehiclePass, ADeadVehicleStopsThePassForTheLaterOnes) {
  modeSettings().mode = 1;
  renderer->vehicles[0].exhaustNames = {"kipuf01"};
  renderer->vehicles.insert(renderer->vehicles.begin(), Record(EntityHandle()));
  renderer->emitParticles();
  EXPECT_TRUE(Live(shared).empty());

  std::swap(renderer->vehicles[0], renderer->vehicles[1]);
  renderer->particleFrame = 7;
  renderer->emitParticles();
  EXPECT_EQ(Live(shared).size(), 1u) << "the ones before it still emit";
}

TEST_F(VehiclePass, PartMatricesGoToTheMeshesInModelOrder) {
  WorldObjectDesc& record = renderer->vehicles[0];
  MATRIX4 first;
  MatrixIdentity(&first);
  first.m[12] = 42;
  record.partMatrices = {first};
  renderer->applyPartMatrices(0);
  MATRIX4 got;
  model->GetFirstMesh()->GetMatrix(&got);
  EXPECT_EQ(got.m[12], 42.0f);
  model->GetFirstMesh()->Next->GetMatrix(&got);
  EXPECT_EQ(got.m[12], record.partMatrices.fallback().m[12]) << "beyond the list: the fallback";

  first.m[12] = 7;
  record.partMatrices = {first};
  renderer->applyPartMatrices(5);
  renderer->vehicles.push_back(Record(car));
  renderer->vehicles[1].modelName = "missing";
  renderer->vehicles[1].partMatrices = {first};
  renderer->applyPartMatrices(1);
  model->GetFirstMesh()->GetMatrix(&got);
  EXPECT_EQ(got.m[12], 42.0f) << "a bad index or an unloaded model changes nothing";
}

TEST(WheelDust, SkidCapsTheForwardPart) {
  EXPECT_NEAR(emitterWheelSkid(-20, 5), 13.54f, 1e-4f);
  EXPECT_NEAR(emitterWheelSkid(-20, 10), 2.92f, 1e-4f);
}

TEST_F(Particles, GroundDustRisesFromTheShownGround) {
  HeightMap2d* map =
      level.scene->getGround(level.scene->groundsPart().currentGround).get()->getComponent<HeightMap2d>();
  map->heights.assign(400, 3.0f);
  renderer->spawnGroundDust(20, 0, 1, 10);
  const std::vector<sParticleDesc> clouds[2] = {Live(shared), Live(dust)};
  ASSERT_EQ(clouds[0].size(), 75u);
  ASSERT_EQ(clouds[1].size(), 75u);
  for (const sParticleDesc& p : clouds[0]) {
    EXPECT_EQ(p.position.y, 3.0f);
    EXPECT_EQ(p.position.z, 2.0f);
    EXPECT_GE(p.position.x, 20.0f);
    EXPECT_LT(p.position.x, 30.0f);
  }
  EXPECT_EQ(clouds[1][0].colour, 0xFF838383u);
}

}  // namespace
}  // namespace zqv::worldtest

// The world's particle emitters: bursts at the marker points, the ground
// change sparks, the wheel dust's skid and the ground tools' dust clouds.
#include <algorithm>
#include <vector>

#include "effects/particle_world.h"
#include "factory_support.h"
#include "minigame/components/spatial_components.h"
#include "minigame/scene/scene.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

struct Particles : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    g_scene = level.scene.get();
    for (cParticleWorld* world : {&shared, &dust}) {
      world->Init(400);
      world->m_update = [](const sParticleDesc&, sParticleDesc&, float) {};
    }
    renderer->sharedParticles = &shared;
    renderer->dustParticles = &dust;
    jzvrender::particleFrame = 0;
  }
  void TearDown() override {
    renderer->sharedParticles = nullptr;
    renderer->dustParticles = nullptr;
    g_scene = nullptr;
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
  r.markerPoints = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  for (float expected : {3.0f, 2.0f, 1.0f}) {
    shared.Clear();
    r.emitParticles();
    const std::vector<sParticleDesc> live = Live(shared);
    ASSERT_EQ(live.size(), 10u);
    for (const sParticleDesc& p : live) EXPECT_EQ(p.position.x, expected);
  }
  EXPECT_TRUE(r.markerPoints.empty());

  level.scene->paused = true;
  r.markerPoints = {{1, 0, 0}};
  r.emitParticles();
  EXPECT_EQ(r.markerPoints.size(), 1u) << "nothing while paused";
}

TEST_F(Particles, GroundChangeSparksSpreadOverTheHalfWidth) {
  jzvrender& r = *renderer;
  r.groundChanges.push_back(GroundChangeRecord{100, 5, 2, 40, 0});
  jzvrender::particleFrame = 7;  // the next frame is an eighth one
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
  EXPECT_TRUE(r.groundChanges.empty());
}

TEST(WheelDust, SkidCapsTheForwardPart) {
  EXPECT_NEAR(jzvrender::emitterWheelSkid(-20, 5), 13.54f, 1e-4f);
  EXPECT_NEAR(jzvrender::emitterWheelSkid(-20, 10), 2.92f, 1e-4f);
}

TEST_F(Particles, GroundDustRisesFromTheShownGround) {
  HeightMap2d* map = level.scene->getGround(level.scene->currentGround).get()->getComponent<HeightMap2d>();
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

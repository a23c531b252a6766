// Particle worlds and the fire effect without a render device: slots,
// updates, the vertices written, bounds, updating on a worker thread, and
// the fire's sparks and embers.
#include "effects/particle_world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "draw2d/draw2d_test_support.h"
#include "effects/draw_query_list.h"
#include "effects/fire_effect.h"
#include "gfx/index_buffer.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/object_manager.h"
#include "support/log_capture.h"

namespace zqv::effects_test {
namespace {

sParticleDesc Particle(float life, VECTOR3 position = {0, 0, 0}) {
  sParticleDesc particle;
  particle.life = life;
  particle.position = position;
  return particle;
}

TEST(ParticleWorld, AFullWorldRefusesWithOneLogLineAndKeepsItsParticle) {
  LogCapture log(LOG_FATAL);
  cParticleWorld world;
  world.Init(1);
  world.Spawn(Particle(1.0f, {1, 2, 3}));
  world.Spawn(Particle(5.0f, {7, 7, 7}));
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "not have more slot"), 1u) << text;
  EXPECT_NE(text.find("cParticleWorld"), std::string::npos);
  EXPECT_EQ(world.GetParticle(0).position.x, 1.0f);
  EXPECT_EQ(world.GetParticle(0).life, 1.0f);
}

TEST(ParticleWorld, ALifeOfZeroLeavesTheSlotFreeAndIsNeverDrawn) {
  cParticleWorld world;
  world.Init(2);
  world.Spawn(Particle(0.0f));
  world.Spawn(Particle(-1.0f));
  EXPECT_TRUE(world.IsFree(0));
  EXPECT_TRUE(world.IsFree(1));
  world.Update(0.1f);
  EXPECT_EQ(world.GetVertexCount(), 0);
  EXPECT_EQ(world.GetIndexBuffer()->GetUploadCount(), 0);
  world.Spawn(Particle(1.0f));
  EXPECT_FALSE(world.IsFree(0)) << "the first free slot takes it";
}

TEST(ParticleWorld, VerticesCarryCornerSizeLifeAndRotationAndSixIndicesAQuad) {
  cParticleWorld world;
  world.Init(3);
  const uint32_t* indices = world.GetIndexBuffer()->LockElements(BUFFER_LOCK_READ);
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(world.GetIndexBuffer()->GetElementCount(), 18);
  EXPECT_EQ(std::vector<uint32_t>(indices, indices + 12), (std::vector<uint32_t>{0, 2, 3, 3, 1, 0, 4, 6, 7, 7, 5, 4}));
  world.GetIndexBuffer()->Unlock();
  EXPECT_EQ(world.GetVertexBuffer()->GetElementCount(), 12);

  sParticleDesc particle = Particle(2.0f, {1, 2, 3});
  particle.velocity = {2, 0, -2};
  particle.size = 0.5f;
  particle.growth = 0.2f;
  particle.spin = 0.25f;
  particle.rotation = 1.0f;
  particle.colour = 0x80FF4020u;
  world.Spawn(Particle(0.0f));  // stays free: the next one takes slot 0
  world.Spawn(particle);
  world.Update(0.5f);

  const sParticleDesc& now = world.GetParticle(0);
  EXPECT_FLOAT_EQ(now.position.x, 2.0f);
  EXPECT_FLOAT_EQ(now.position.z, 2.0f);
  EXPECT_FLOAT_EQ(now.life, 1.5f);
  EXPECT_FLOAT_EQ(now.size, 0.6f);
  EXPECT_FLOAT_EQ(now.lifeFraction, 0.75f);
  EXPECT_FLOAT_EQ(now.rotation, 1.25f) << "spin is not scaled by the step";

  ASSERT_EQ(world.GetVertexCount(), 4);
  EXPECT_EQ(world.GetVertexBuffer()->GetUploadCount(), 4);
  EXPECT_EQ(world.GetIndexBuffer()->GetUploadCount(), 6);
  const GFXVertexBuffer* v = world.GetVertexBuffer()->LockElements(BUFFER_LOCK_READ);
  ASSERT_NE(v, nullptr);
  const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, 2.0f);
    EXPECT_FLOAT_EQ(v[i].y, 2.0f);
    EXPECT_EQ(v[i].nx, corners[i][0]) << i;
    EXPECT_EQ(v[i].ny, corners[i][1]) << i;
    EXPECT_EQ(v[i].nz, 0.0f);
    EXPECT_FLOAT_EQ(v[i].r, 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(v[i].g, 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(v[i].b, 1.0f);
    EXPECT_FLOAT_EQ(v[i].a, 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(v[i].u, 1.2f) << "the edge: size x 2";
    EXPECT_FLOAT_EQ(v[i].v, 0.75f);
    EXPECT_FLOAT_EQ(v[i].u2, 1.25f);
  }
  world.GetVertexBuffer()->Unlock();
}

TEST(ParticleWorld, AParticleDyingInAnUpdateIsStillDrawnThen) {
  cParticleWorld world;
  world.Init(2);
  world.Spawn(Particle(0.1f));
  world.Update(0.2f);
  EXPECT_EQ(world.GetVertexCount(), 4);
  EXPECT_TRUE(world.IsFree(0));
  world.Update(0.2f);
  EXPECT_EQ(world.GetVertexCount(), 0);
}

TEST(ParticleWorld, BoundsSpanTheCentresAndAnEmptyUpdateKeepsThem) {
  cParticleWorld world;
  world.Init(4);
  EXPECT_EQ(world.GetBoundsMax().x, 0.0f);
  world.Spawn(Particle(1.0f, {-1, 5, 2}));
  world.Spawn(Particle(1.0f, {3, -2, 4}));
  world.m_update = [](const sParticleDesc&, sParticleDesc& current, float dt) { current.life -= dt; };
  world.Update(0.1f);
  EXPECT_EQ(world.GetBoundsMin().x, -1.0f);
  EXPECT_EQ(world.GetBoundsMin().y, -2.0f);
  EXPECT_EQ(world.GetBoundsMax().x, 3.0f);
  EXPECT_EQ(world.GetBoundsMax().z, 4.0f);
  world.Clear();
  world.Update(0.1f);
  EXPECT_EQ(world.GetVertexCount(), 0);
  EXPECT_EQ(world.GetBoundsMin().x, -1.0f);
  EXPECT_EQ(world.GetBoundsMax().z, 4.0f);
}

TEST(ParticleWorld, BlendModesMapToTheRenderState) {
  const std::pair<int32_t, int32_t> table[] = {{0, 1}, {2, 4}, {4, 0}, {8, 8}, {1, 2}, {3, 2}, {-1, 2}};
  for (const auto& [mode, state] : table) EXPECT_EQ(cParticleWorld::BlendStateFor(mode), state) << mode;
}

// The table's rules clear, refill and update a world on the physics thread
// while the main thread queues and draws it (run once under
// ThreadSanitizer: the world's lock must keep the two apart).
TEST(ParticleWorld, UpdatingOnAWorkerWhileTheMainThreadDraws) {
  cXKernel* kernel = GetKernel();
  kernel->m_manObject = new cManObject();
  {
    cParticleWorld world;
    world.Init(64);
    cDrawQueryList list(kernel->m_manObject);
    std::atomic<bool> stop{false};
    std::atomic<bool> drawing{false};
    std::thread worker([&] {
      // Starts once the main thread draws, so that the two overlap however
      // the threads are scheduled.
      while (!drawing) std::this_thread::yield();
      for (int32_t frame = 0; frame < 300; ++frame) {
        world.Clear();
        for (int32_t i = 0; i < 32; ++i) world.Spawn(Particle(1.0f, {float(i), float(frame % 7), 0}));
        world.Update(0.016f);
      }
      stop = true;
    });
    int32_t queued = 0;
    do {
      kernel->m_manObject->SetDrawQueryList(&list);
      world.Render(true, 0);
      list.Render(true);  // draws the entry: Render again, past the capture
      ++queued;
      drawing = true;
    } while (!stop);
    worker.join();
    EXPECT_GT(queued, 0);
    EXPECT_EQ(world.GetVertexCount(), 32 * 4);
  }
  delete kernel->m_manObject;
  kernel->m_manObject = nullptr;
}

// --- the fire effect ---

class FireTest : public testing::Test {
 protected:
  void SetUp() override {
    kernel = GetKernel();
    kernel->m_manTexture = new cManTexture();
    kernel->m_manShader = new cManShader();
    files.Add("texture/fire_particle.png", ReadBytes("content/texture/fire_particle.png"));
    files.Add("shader/pointsprite.cxsh", test2d::ReadSourceFile("content/shader/pointsprite.cxsh"));
    fire = std::make_unique<cFireEffect>();
  }
  void TearDown() override {
    fire.reset();
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
  }
  static std::vector<uint8_t> ReadBytes(const std::string& relative) {
    const std::string text = test2d::ReadSourceFile(relative);
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  std::vector<sParticleDesc> Live(cParticleWorld* world) const {
    std::vector<sParticleDesc> live;
    for (int32_t slot = 0; slot < world->GetSlotCount(); ++slot) {
      if (!world->IsFree(slot)) live.push_back(world->GetParticle(slot));
    }
    return live;
  }

  cXKernel* kernel = nullptr;
  test2d::MemoryFiles files;
  std::unique_ptr<cFireEffect> fire;
};

TEST_F(FireTest, TheWorldsShareTheTextureAndThePointSpriteShader) {
  EXPECT_EQ(fire->GetSparks()->GetSlotCount(), 50);
  EXPECT_EQ(fire->GetTrail()->GetSlotCount(), 200);
  ASSERT_NE(fire->GetTexture(), nullptr);
  EXPECT_EQ(fire->GetSparks()->m_textures[0], fire->GetTexture());
  EXPECT_EQ(fire->GetTrail()->m_textures[0], fire->GetTexture());
  ASSERT_NE(fire->GetSparks()->m_shader, nullptr);
  EXPECT_EQ(fire->GetSparks()->m_shader, kernel->m_manShader->Search("pointsprite"));
  EXPECT_EQ(fire->m_size, 1.7f);
  EXPECT_EQ(fire->GetBurstTimer(), 0.0f);
}

TEST_F(FireTest, ABallAtRestGetsTwoEmbersAFrame) {
  fire->m_position = fire->m_previousPosition = {4, 5, 6};
  fire->Emit();
  std::vector<sParticleDesc> embers = Live(fire->GetTrail());
  ASSERT_EQ(embers.size(), 2u);
  for (const sParticleDesc& ember : embers) {
    EXPECT_EQ(ember.position.x, 4.0f);
    EXPECT_EQ(ember.life, 0.25f);
    EXPECT_FLOAT_EQ(ember.size, 1.7f * 1.2f);
    EXPECT_EQ(ember.colour >> 24, 0u) << "fire colours carry alpha 0";
  }
  fire->Emit();
  EXPECT_EQ(Live(fire->GetTrail()).size(), 4u);
}

TEST_F(FireTest, EmbersLieFromThePositionBackTowardsThePreviousOne) {
  fire->m_previousPosition = {0, 0, 0};
  fire->m_position = {1, 0, 0};  // d = 1: 6 embers at x = 1 - c / 6
  fire->Emit();
  std::vector<sParticleDesc> embers = Live(fire->GetTrail());
  ASSERT_EQ(embers.size(), 6u);
  for (size_t c = 0; c < embers.size(); ++c) {
    EXPECT_FLOAT_EQ(embers[c].position.x, 1.0f - static_cast<float>(c) / 6.0f) << c;
  }
  for (const sParticleDesc& ember : embers) {
    EXPECT_GE(ember.velocity.y, -50 * 0.125f + 1.0f);
    EXPECT_LE(ember.velocity.y, 49 * 0.125f + 1.0f);
  }
}

TEST_F(FireTest, SparksBurstOnlyOnceTheTimerPassesTheInterval) {
  fire->Emit();
  EXPECT_TRUE(Live(fire->GetSparks()).empty());
  fire->Step(0.05f);
  fire->Emit();
  EXPECT_TRUE(Live(fire->GetSparks()).empty()) << "0.05 is not above the interval";
  EXPECT_FLOAT_EQ(fire->GetBurstTimer(), 0.05f);
  fire->Step(0.02f);
  fire->Emit();
  std::vector<sParticleDesc> sparks = Live(fire->GetSparks());
  ASSERT_EQ(sparks.size(), 3u);
  EXPECT_NEAR(fire->GetBurstTimer(), 0.02f, 1e-6f) << "the remainder is kept";
  for (const sParticleDesc& spark : sparks) {
    EXPECT_EQ(spark.life, 1.0f);
    EXPECT_EQ(spark.size, 1.7f);
    // Around the effect's own origin: size x (-5..4) / 40.
    for (float axis : {spark.position.x, spark.position.y, spark.position.z}) {
      EXPECT_GE(axis, 1.7f * -5 / 40 - 1e-6f);
      EXPECT_LE(axis, 1.7f * 4 / 40 + 1e-6f);
    }
    bool known = false;
    for (int32_t r = 0; r < 5; ++r) known = known || spark.colour == cFireEffect::ColourFor(r);
    EXPECT_TRUE(known) << std::hex << spark.colour;
  }
}

TEST_F(FireTest, ASparkFadesInAndTheTrailShrinks) {
  fire->Step(0.06f);
  fire->m_position = fire->m_previousPosition = {0, 0, 0};
  fire->Emit();
  fire->Step(1.0f / 60.0f);
  for (const sParticleDesc& spark : Live(fire->GetSparks())) {
    EXPECT_NEAR(spark.lifeFraction, 1.0f / 30.0f, 1e-4f) << "close to 0 at the first drawn frame";
  }
  for (const sParticleDesc& ember : Live(fire->GetTrail())) {
    EXPECT_FLOAT_EQ(ember.lifeFraction, 1.0f) << "the fraction before the step";
    EXPECT_FLOAT_EQ(ember.size, 1.7f * 1.2f);
  }
  fire->Step(0.1f);
  for (const sParticleDesc& ember : Live(fire->GetTrail())) {
    const float k = (0.25f - 1.0f / 60.0f) / 0.25f;
    EXPECT_NEAR(ember.size, 1.7f * 1.2f * k, 1e-5f);
  }
  sParticleDesc initial = Particle(1.0f);
  sParticleDesc current = initial;
  cFireEffect::UpdateSpark(initial, current, 0.5f);
  EXPECT_FLOAT_EQ(current.lifeFraction, 1.0f) << "full at half life";
}

TEST_F(FireTest, TheMatrixFollowsThePosition) {
  fire->m_position = {1, 2, 3};
  fire->Step(0.0f);
  EXPECT_EQ(fire->GetMatrix().m[12], 1.0f);
  EXPECT_EQ(fire->GetMatrix().m[13], 2.0f);
  EXPECT_EQ(fire->GetMatrix().m[14], 3.0f);
  EXPECT_EQ(fire->GetMatrix().m[0], 1.0f);
}

TEST_F(FireTest, TheTextureCountReturnsToZeroWhenTheEffectGoes) {
  cTexture* texture = fire->GetTexture();
  auto second = std::make_unique<cFireEffect>();
  EXPECT_EQ(texture->GetRefCount(), 2);
  second.reset();
  EXPECT_EQ(texture->GetRefCount(), 1);
  EXPECT_FALSE(texture->IsMarkedForClearUp());
  fire.reset();
  EXPECT_EQ(texture->GetRefCount(), 0);
  EXPECT_TRUE(texture->IsMarkedForClearUp()) << "handed to the clean-up";
}

}  // namespace
}  // namespace zqv::effects_test

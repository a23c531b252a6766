// The world renderer's small effects: effect seeds and the queue's ageing,
// line quads and their colour swap, score labels and the run reset.
#include "minigame/world/world_effects.h"

#include <memory>
#include <string>

#include "../factory_support.h"
#include "gfx/vertex_buffer.h"
#include "minigame/components/spatial_components.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/effects.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

struct WorldEffects : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    savedSeed = renderer->effects().seedState();
    renderer->effects().seedState() = 198234915u;
    renderer->effects().queue().clear();
  }
  void TearDown() override {
    renderer->effects().queue().clear();
    renderer->effects().seedState() = savedSeed;
    renderer->effects().releaseSmallEffects();
    WorldFixture::TearDown();
  }
  uint32_t savedSeed = 0;
};

TEST_F(WorldEffects, SeedsFollowTheGeneratorAcrossLevelsAndKindFourMarksNothing) {
  jzvrender& r = *renderer;
  r.spawnEffect(10, 5, 1.5f, 0, 0, 1.0f, 1.0f, 1);
  r.spawnEffect(11, 5, 1.5f, 4, 0, 1.0f, 1.0f, 1);
  r.resetWorldValues();  // a new level continues the sequence
  r.spawnEffect(12, 6, 1.5f, 1, 0, 0.5f, 0.8f, 0);
  ASSERT_EQ(renderer->effects().queue().size(), 3u);
  // Computed apart from the game with the same formula.
  const int32_t seeds[3] = {111536912, 37510589, 121423771};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(renderer->effects().queue()[i].seed, seeds[i]) << i;
  const EffectRecord& first = renderer->effects().queue()[0];
  EXPECT_EQ(first.x, 10.0f);
  EXPECT_EQ(first.y, 4.0f);
  EXPECT_EQ(first.z, -0.5f);
  EXPECT_EQ(first.lifetime, 100);
  EXPECT_EQ(first.age, 0.0f);
  ASSERT_EQ(r.effects().markerPoints.size(), 1u) << "kind 4 and an unmarked effect add no point";
  EXPECT_EQ(r.effects().markerPoints[0].z, 0.5f);
}

TEST_F(WorldEffects, WithoutWeaponEffectsRecordsStillAgeAndGoOneACall) {
  modeSettings().weaponEffects = 0;
  renderer->effectAtlasTable[0].push_back({"exp01_atlas", "exp01_%04d"});
  jzvrender& r = *renderer;
  r.spawnEffect(0, 0, 0, 0);
  r.spawnEffect(0, 0, 0, 0);
  r.spawnEffect(0, 0, 0, 7);  // no atlas list: neither drawn nor aged
  int32_t frames = 0;
  while (renderer->effects().queue().size() == 3u && frames < 400) {
    r.drawEffects(1.0f / 60.0f);
    ++frames;
    if (frames == 299) {
      EXPECT_EQ(renderer->effects().queue()[0].lifetime, 100) << "no atlas drawn";
    }
  }
  EXPECT_GE(frames, 300) << "runs for 5 s at 20 frames a second";
  EXPECT_LE(frames, 302);
  ASSERT_EQ(renderer->effects().queue().size(), 2u) << "one finished record goes a call";
  r.drawEffects(1.0f / 60.0f);
  ASSERT_EQ(renderer->effects().queue().size(), 1u);
  EXPECT_EQ(renderer->effects().queue()[0].kind, 7);
  EXPECT_EQ(renderer->effects().queue()[0].age, 0.0f);
}

TEST(WorldEffectNames, FramesAndColours) {
  EXPECT_EQ(effectFrameName("exp01_%04d", 7), "exp01_0007");
  EXPECT_EQ(effectFrameName("torkolattuz2_%04d", 15), "torkolattuz2_0015");
  EXPECT_EQ(swapRedBlue(0x00FF0000u), 0x000000FFu);
  EXPECT_EQ(swapRedBlue(0x000000FFu), 0x00FF0000u);
  EXPECT_EQ(swapRedBlue(0x80123456u), 0x80563412u) << "green and alpha stay";
}

TEST_F(WorldEffects, LineQuadsAreExtrudedUpAndRefusedPastTheIndexBuffer) {
  QuadLineBatch batch(kernel);
  EXPECT_EQ(batch.lineWidth, 1);
  EXPECT_EQ(batch.blendMode, 1);
  ASSERT_EQ(batch.addSegment(1, 2, 3, 4, 5, 6, 0xFF0000FFu, 0.5f), 1);
  auto* v = static_cast<GFXVertexBuffer*>(batch.vertexBuffer->Lock(BUFFER_LOCK_READ));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[1].x, 4.0f);
  EXPECT_EQ(v[2].y, 2.5f);
  EXPECT_EQ(v[3].y, 5.5f);
  EXPECT_EQ(v[3].u, 1.0f);
  EXPECT_EQ(v[3].v, 1.0f);
  EXPECT_EQ(v[0].r, 1.0f) << "red in the low byte";
  EXPECT_EQ(v[0].b, 0.0f);
  batch.vertexBuffer->Unlock();
  auto* idx = static_cast<uint32_t*>(batch.indexBuffer->Lock(BUFFER_LOCK_READ));
  const uint32_t quad1[6] = {4, 5, 7, 4, 7, 6};
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(idx[6 + k], quad1[k]);
  batch.indexBuffer->Unlock();

  for (int32_t q = 1; q < QuadLineBatch::kQuadCapacity; ++q) batch.addSegment(0, 0, 0, 1, 0, 0, 0, 1);
  EXPECT_EQ(batch.addSegment(0, 0, 0, 1, 0, 0, 0, 1), 0) << "the 10001st quad";
  EXPECT_EQ(batch.indexCount, 60000);
  batch.clear();
  EXPECT_EQ(batch.addSegment(0, 0, 0, 1, 0, 0, 0, 1), 1);
}

TEST_F(WorldEffects, MiniLinesStoreTheSwappedColour) {
  renderer->addMiniLine(0, 0, 0, 1, 1, 0, 0x00FF0000u, 0.3f);  // red, as the soldier code writes it
  ASSERT_NE(renderer->effects().miniLines(), nullptr);
  auto* v = static_cast<GFXVertexBuffer*>(renderer->effects().miniLines()->vertexBuffer->Lock(BUFFER_LOCK_READ));
  EXPECT_EQ(v[0].r, 1.0f);
  EXPECT_EQ(v[0].b, 0.0f);
  EXPECT_FLOAT_EQ(v[2].y, 0.3f);
  renderer->effects().miniLines()->vertexBuffer->Unlock();
  renderer->addGunLine(0, 0, 0, 1, 0, 0, 0xFFFFFFFFu);
  EXPECT_EQ(renderer->effects().gunLines()->blendMode, 4);
  renderer->flushLineBatches();
  EXPECT_EQ(renderer->effects().miniLines()->vertexCount, 0);
  EXPECT_EQ(renderer->effects().gunLines()->indexCount, 0);
}

struct ScoreLabels : WorldEffects {
  void SetUp() override {
    WorldEffects::SetUp();
    root = std::make_unique<cDialog>("labels_root");
    for (int32_t k = 0; k <= 30; ++k) {
      root->AddChild(new cDialogText(("soldierScore" + std::to_string(k)).c_str()), true);
    }
  }
  void TearDown() override {
    root.reset();
    WorldEffects::TearDown();
  }
  int32_t Shown() const {
    int32_t shown = 0;
    for (int32_t k = 0; k <= 30; ++k) shown += FindDialog("soldierScore" + std::to_string(k))->IsVisible() ? 1 : 0;
    return shown;
  }
  std::unique_ptr<cDialog> root;
};

TEST_F(ScoreLabels, ThirtyOneShowAndTheRestHide) {
  jzvrender& r = *renderer;
  for (int32_t i = 0; i < 35; ++i) r.addLabel(0.01f * static_cast<float>(i), 0, 0.5f, "+10", 1, 1, 0, 0.5f);
  r.drawLabels();
  EXPECT_EQ(Shown(), 31);
  auto* first = static_cast<cDialogText*>(FindDialog("soldierScore0"));
  EXPECT_EQ(first->GetLiteralText(), u"+10");

  r.effects().clearLabels();
  r.addLabel(0, 0, -0.5f, "behind", 1, 1, 1, 1);
  r.addLabel(1.1f, 0, 0.5f, "right", 1, 1, 1, 1);
  r.addLabel(0, -1.1f, 0.5f, "below", 1, 1, 1, 1);
  r.drawLabels();
  EXPECT_EQ(Shown(), 0) << "behind the camera or off screen takes no control";
}

TEST_F(WorldEffects, TheRunResetFloorsThePlayersMarksAndEmptiesThePoints) {
  factory_support::Level level;
  scope.state->scene = level.scene.get();
  level.scene->player = level.world->entities->createEntity();
  level.scene->player.get()->addComponent<Position>(12.7f, -3.2f);
  level.scene->worldValues().gunSmokeTime = 2;
  jzvrender& r = *renderer;
  r.effects().markerPoints.push_back({1, 2, 3});
  r.effects().trailPoints.push_back({1, 2, 3});
  r.effects().puffPoints.push_back({1, 2, 3});
  renderer->values.wreckStage = 3;
  r.resetRun();
  EXPECT_EQ(renderer->values.lastProgressX, 12.0f);
  EXPECT_EQ(renderer->values.highestY, -4.0f);
  EXPECT_EQ(renderer->values.wreckStage, 0);
  EXPECT_EQ(level.scene->worldValues().gunSmokeTime, 0.0f);
  EXPECT_TRUE(r.effects().markerPoints.empty() && r.effects().trailPoints.empty() && r.effects().puffPoints.empty());
  scope.state->scene = nullptr;
}

}  // namespace
}  // namespace zqv::worldtest

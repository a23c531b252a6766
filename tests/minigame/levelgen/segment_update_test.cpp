// The track segments over a scripted player: growth, detection, the effect
// screen, entry bonuses, slot reuse and the placement streams.
#include <gtest/gtest.h>

#include <memory>

#include "../world/segments_support.h"
#include "minigame/world/internal/segments.h"

namespace zqv {
namespace {

struct Segments : ::testing::Test, SegmentTrack {
  void SetUp() override { start(); }
  void TearDown() override { stop(); }
  antMenu& Front() { return *game->frontEnd; }
  // One frame with the player at x; a build it starts runs to its end and
  // never takes the slot of the current or the previous segment.
  void At(float x) {
    player->getComponent<Position>()->x = x;
    int32_t before[3];
    for (int32_t s = 0; s < 3; ++s) before[s] = renderer->values.slotSegments[s];
    renderer->updateSegments();
    if (renderer->buildStage.load() != BUILD_IDLE) {
      const int32_t k = renderer->values.lastProcessedSegment;
      const int32_t reused = before[renderer->currentSlot.load()];
      EXPECT_NE(reused, k) << "x " << x;
      EXPECT_NE(reused, k - 1) << "x " << x;
      renderer->waitForBuild();
      renderer->buildStage = BUILD_IDLE;
    }
  }
  float Trigger(int32_t k) { return renderer->segments[k].triggerX; }
};

TEST_F(Segments, GrowDetectFlashAndGiveTheEntryBonusOnce) {
  ASSERT_EQ(renderer->segments.size(), 1u);
  At(-48.0f);
  EXPECT_EQ(renderer->segments.size(), 1u) << "not past trigger - 47.5";
  At(-47.0f);
  ASSERT_EQ(renderer->segments.size(), 2u);
  EXPECT_EQ(Trigger(1), 500.0f);
  EXPECT_EQ(renderer->segments[0].entryX, -47.0f);
  EXPECT_EQ(renderer->segments[0].exitX, 462.5f);

  At(0.0f);
  EXPECT_EQ(renderer->values.lastProcessedSegment, 0);
  EXPECT_EQ(Front().delayedCalls.record(0).countdown, 0.0f) << "segment 0 never flashes";
  EXPECT_EQ(renderer->segments[1].hasWorld, 1) << "the next segment's world is built";

  scene.ruleValues().timeLimit = 50;
  scene.run.raceTime = 20;
  At(463.0f);
  EXPECT_EQ(renderer->values.lastProcessedSegment, 1);
  EXPECT_FLOAT_EQ(Front().delayedCalls.record(0).countdown, 0.3f);
  EXPECT_EQ(Front().worldValues().segmentNumber, 1);
  EXPECT_FLOAT_EQ(Front().extratime, 50.0f) << "mode 2: 1 x 10 + 30 remaining + 15 - 5";
  EXPECT_EQ(renderer->trackSegments().lastEnteredSegment, 1);
  EXPECT_FLOAT_EQ(renderer->segmentSpan(), 500.0f);

  // The hide runs after 0.3 s even while paused.
  scene.levelFlow().paused = true;
  renderer->frameTime = 0.2f;
  renderer->updateSegments();
  EXPECT_GT(Front().delayedCalls.record(0).countdown, 0.0f);
  renderer->updateSegments();
  EXPECT_EQ(Front().delayedCalls.record(0).countdown, 0.0f);
  scene.levelFlow().paused = false;
  renderer->frameTime = 0;

  // Returning gives nothing; a segment far behind the newest is found.
  Front().extratime = -1;
  At(100.0f);
  At(463.0f);
  EXPECT_EQ(Front().extratime, -1.0f);
  At(1100.0f);
  At(1600.0f);
  ASSERT_GE(renderer->trackSegments().newestSegment, 3);
  At(10.0f);
  EXPECT_EQ(renderer->values.lastProcessedSegment, 0);
}

// Track segments without a ground extension of their own grow through the
// game object's trackExtension.
TEST_F(Segments, WithoutAGroundExtensionTheGameObjectGrowsTheTrack) {
  renderer->trackSegments().extendGround = nullptr;
  game->trackExtension = [this] { return ground += 2000; };
  At(-47.0f);
  ASSERT_EQ(renderer->segments.size(), 2u);
  EXPECT_EQ(Trigger(1), 1000.0f);
}

TEST_F(Segments, ModeFiveCapsTheBonusFactorAtTen) {
  modeSettings().mode = 5;
  while (renderer->trackSegments().lastEnteredSegment < 11)
    At(Trigger(renderer->trackSegments().newestSegment) - 36.0f);
  ASSERT_EQ(renderer->trackSegments().newestSegment, 12);
  const float x = Trigger(12) - 36.0f;
  scene.ruleValues().timeLimit = 50;
  scene.run.raceTime = 20;
  renderer->values.lastProgressX = x;  // no distance this frame
  Front().score = 0;
  At(x);
  ASSERT_EQ(renderer->trackSegments().lastEnteredSegment, 12);
  EXPECT_FLOAT_EQ(Front().score, 10 * 30 * 10 + 10 * 1000);
}

// The modes whose entry bonus goes to the score show it as a time bonus.
TEST_F(Segments, ScoreBonusesOfModesFiveAndSixAreShown) {
  const struct {
    int32_t mode;
    float shown;
  } cases[] = {{2, 0.0f}, {5, 3.0f}, {6, 3.0f}};
  At(0.0f);
  for (const auto& c : cases) {
    modeSettings().mode = c.mode;
    scene.ruleValues().timeLimit = 50;
    scene.run.raceTime = 20;
    const int32_t entered = renderer->trackSegments().lastEnteredSegment;
    At(Trigger(renderer->trackSegments().newestSegment) - 36.0f);
    ASSERT_EQ(renderer->trackSegments().lastEnteredSegment, entered + 1) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(Front().delayedCalls.record(5).countdown, c.shown) << "mode " << c.mode;
  }
}

TEST_F(Segments, ALevelStartThatKeepsTheWorldForgetsEntriesAndPopulations) {
  ASSERT_EQ(renderer->segments[0].entered, 1);
  EXPECT_EQ(renderer->segments[0].hasWorld, 1);
  EXPECT_EQ(renderer->values.slotSegments[0], 0);
  At(0.0f);
  At(463.0f);
  ASSERT_GE(renderer->segments.size(), 2u);
  ASSERT_EQ(renderer->segments[1].entered, 1);
  renderer->values.worldKept = 1;
  renderer->resetSegments();
  EXPECT_EQ(renderer->segments[0].entered, 1);
  EXPECT_EQ(renderer->segments[1].entered, 0);
  EXPECT_EQ(renderer->segments[0].soldiersPlaced, 1);
  EXPECT_EQ(renderer->segments[1].hazardsPlaced, 0);
  EXPECT_EQ(renderer->segments[1].hasWorld, 1) << "the worlds stay";
  EXPECT_EQ(renderer->values.lastProcessedSegment, -1);
  EXPECT_EQ(renderer->values.shownSlot, -1);
  EXPECT_EQ(renderer->values.preparationBusy, 1);
  EXPECT_EQ(renderer->trackSegments().lastEnteredSegment, 0);
}

TEST_F(Segments, PlacementStreamsContinueFromTheSumOfEarlierSegments) {
  for (int32_t k = 0; k < 3; ++k) At(Trigger(renderer->trackSegments().newestSegment) - 36.0f);
  ASSERT_GE(renderer->segments.size(), 4u);
  renderer->segments[0].powerupStreamState = 0x7FFFFFFF;
  renderer->segments[1].powerupStreamState = 0x7FFFFFFF;
  renderer->segments[2].powerupStreamState = 3;
  renderer->placeSegmentPowerups(3);
  EXPECT_EQ(renderer->segments[3].powerupStreamState, 1) << "summed with 32-bit wrap";
  EXPECT_EQ(renderer->segments[3].powerupsPlaced, 1);
  renderer->segments[0].fuelStreamState = 5;
  renderer->placeSegmentFuel(1);
  EXPECT_EQ(renderer->segments[1].fuelStreamState, 5);
  EXPECT_EQ(renderer->segments[1].fuelPlaced, 1);
}

}  // namespace
}  // namespace zqv

// The animation library, bone-weight lists and animation controls: what
// lengths, keys and names the library answers, how weight lists are cleaned,
// and how a control's playhead wraps, clamps, ends and hands over to its
// queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh_fixture.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/bone_weights.h"
#include "model/mesh_bone.h"

using namespace zqv;
using namespace model_test;

namespace {

// An animation of length frameCount - 1 with one track whose keys are
// translations by (frame + shift).
cAnimation* AddAnimation(cAnimationLibrary* library, const std::string& name, int32_t frameCount, float shift = 0.0f) {
  cAnimation* animation = library->getOrAdd(name);
  cAnimationTrack* track = animation->addTrack("bone");
  for (int32_t frame = 0; frame < frameCount; ++frame) {
    *track->getOrCreateKey(frame) = Translation(static_cast<float>(frame) + shift, 0, 0);
  }
  animation->setFrameCount(frameCount);
  return animation;
}

TEST(AnimationLibrary, NamesInOrderOfFirstAddAndLookups) {
  cAnimationLibrary library;
  cAnimation* walk = library.getOrAdd("walk");
  library.getOrAdd("idle");
  EXPECT_EQ(library.getOrAdd("walk"), walk) << "a second add returns the same animation";
  library.getOrAdd("");
  EXPECT_EQ(library.getNames(), (std::vector<std::string>{"walk", "idle", ""})) << "insertion order, once each";
  EXPECT_EQ(library.find("walk"), walk);
  EXPECT_EQ(library.find("run"), nullptr);
  EXPECT_EQ(library.find(""), nullptr) << "the empty name is never found, even when held";
}

TEST(AnimationLibrary, FrameCountIsTheLargestKeyCount) {
  cAnimation empty;
  EXPECT_EQ(empty.frameCount, 0);
  EXPECT_EQ(empty.getLength(), -1);
  for (const auto& counts : {std::vector<int32_t>{10, 12}, std::vector<int32_t>{12, 10}}) {
    cAnimation animation;
    for (int32_t count : counts) animation.setFrameCount(count);
    EXPECT_EQ(animation.frameCount, 12);
    EXPECT_EQ(animation.getLength(), 11);
  }
}

TEST(AnimationLibrary, KeysResetToIdentityAndReplacedTracksStayValid) {
  cAnimation animation;
  cAnimationTrack* first = animation.addTrack("arm");
  *first->getOrCreateKey(0) = Translation(1, 2, 3);
  *first->getOrCreateKey(4) = Translation(4, 5, 6);
  EXPECT_EQ(first->keyCount, 2);
  MATRIX4* again = first->getOrCreateKey(0);
  ExpectMatrixNear(*again, Identity(), 0.0f, "an existing key made again is identity");
  EXPECT_EQ(first->keyCount, 2);
  EXPECT_EQ(first->getKey(1), nullptr) << "a gap";
  EXPECT_EQ(first->getKey(5), nullptr) << "beyond the last key";
  ASSERT_NE(first->getKey(4), nullptr);

  cAnimationTrack* second = animation.addTrack("arm");
  EXPECT_NE(second, first);
  EXPECT_EQ(animation.tracks.at("arm").get(), second) << "the bone maps to the new track";
  EXPECT_EQ(second->keyCount, 0);
  ExpectMatrixNear(*first->getKey(4), Translation(4, 5, 6), 0.0f, "the replaced track is still readable");
}

// --- bone weights ---

TEST(BoneWeights, SettersIgnoreEntriesOutsideTheRecord) {
  sBoneWeights weights(5);
  ExpectMatrixNear(weights.offset, MATRIX4{}, 0.0f, "the offset starts all zero");
  weights.setVertexIndex(4, 9);
  weights.setWeight(4, 0.5f);
  weights.setVertexIndex(5, 1);
  weights.setWeight(5, 1.0f);
  weights.setVertexIndex(-1, 1);
  weights.setWeight(-1, 1.0f);
  EXPECT_EQ(weights.count, 5);
  EXPECT_EQ(weights.entries.size(), 5u);
  EXPECT_EQ(weights.entries[4], (std::pair<int32_t, float>{9, 0.5f}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(weights.entries[i], (std::pair<int32_t, float>{0, 0.0f})) << i;

  float rows[16];
  for (int i = 0; i < 16; ++i) rows[i] = static_cast<float>(i);
  weights.setOffsetMatrix(rows);
  EXPECT_EQ(weights.offset.m[7], 7.0f) << "row by row";
}

struct CleanUpCase {
  const char* what;
  std::vector<std::pair<int32_t, float>> entries;  // set in this order
  std::vector<int32_t> keptVertices;
  std::string printed;
};

TEST(BoneWeights, CleanUpSortsDeduplicatesAndDropsSmallWeights) {
  const CleanUpCase cases[] = {
      {"never set",
       {{0, 0.0f}, {0, 0.0f}, {0, 0.0f}, {0, 0.0f}},
       {},
       "RemoveDuplicateIndices from 4 to 1\nRemoveSmallWeights from 1 to 0\n"},
      {"empty", {}, {}, ""},
      {"threshold", {{3, 0.0011f}, {1, 0.0009f}, {2, 0.001f}}, {2, 3}, "RemoveSmallWeights from 3 to 2\n"},
      {"sorted, nothing removed", {{9, 0.5f}, {2, 0.25f}, {5, 1.0f}}, {2, 5, 9}, ""},
      {"repeated vertex", {{7, 0.3f}, {1, 0.5f}, {7, 0.6f}}, {1, 7}, "RemoveDuplicateIndices from 3 to 2\n"},
  };
  for (const CleanUpCase& c : cases) {
    sBoneWeights weights(static_cast<int32_t>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
      weights.setVertexIndex(static_cast<int32_t>(i), c.entries[i].first);
      weights.setWeight(static_cast<int32_t>(i), c.entries[i].second);
    }
    testing::internal::CaptureStdout();
    weights.cleanUp();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
    std::vector<int32_t> kept;
    for (const auto& [vertex, weight] : weights.entries) kept.push_back(vertex);
    EXPECT_EQ(kept, c.keptVertices) << c.what;
    EXPECT_EQ(weights.count, static_cast<int32_t>(weights.entries.size())) << c.what;
  }
}

TEST(BoneWeights, RepeatedVertexKeepsOneWeightNeverTheSum) {
  sBoneWeights weights(2);
  weights.setVertexIndex(0, 7);
  weights.setVertexIndex(1, 7);
  weights.setWeight(0, 0.3f);
  weights.setWeight(1, 0.6f);
  testing::internal::CaptureStdout();
  weights.cleanUp();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(weights.entries.size(), 1u);
  EXPECT_EQ(weights.entries[0].first, 7);
  const float kept = weights.entries[0].second;
  EXPECT_TRUE(kept == 0.3f || kept == 0.6f) << kept;
}

// --- controls ---

struct ControlFixture : testing::Test {
  cMeshBone skeleton{nullptr};
  cAnimationLibrary* library = skeleton.getAnimationLibrary();
  void SetUp() override {
    AddAnimation(library, "forty", 41);
    AddAnimation(library, "ten", 11, 100.0f);
    AddAnimation(library, "single", 1);
  }
};

TEST_F(ControlFixture, NewControlDefaults) {
  cAnimationControl control(&skeleton);
  EXPECT_EQ(control.isFinished(), 1);
  EXPECT_EQ(control.getTime(), 0.0f);
  EXPECT_EQ(control.getAnimationName(), "");
  EXPECT_EQ(control.getLength(), 0.0f);
  EXPECT_EQ(control.loop, 0);
  EXPECT_EQ(control.reverse, 0);
  EXPECT_EQ(control.speed, 1.0f);
  EXPECT_EQ(control.blendTime, 0.25f);
  EXPECT_EQ(control.blending, 0);
  EXPECT_TRUE(control.timeChanged);
  EXPECT_EQ(control.getPreviousPose("bone"), nullptr);
  sBonePose* entry = control.getPose("anything");
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->worldValid);
  ExpectMatrixNear(entry->local, Identity(), 0.0f, "new entry");
  EXPECT_EQ(control.getPose("anything"), entry) << "the same entry on the next lookup";
  EXPECT_EQ(control.getBonePose(nullptr), nullptr);
}

struct SetTimeCase {
  const char* what;
  const char* animation;
  int32_t loop, reverse;
  bool queued;  // "ten" queued from 7, reversed, looping, speed 2
  float t;
  float time;
  int32_t finished;  // the control starts unfinished
  const char* playing;
};

TEST_F(ControlFixture, SetTimeWrapsClampsEndsAndHandsOverToTheQueue) {
  const SetTimeCase cases[] = {
      {"loop past the end", "forty", 1, 0, false, 45, 5, 0, "forty"},
      {"loop below zero", "forty", 1, 0, false, -5, 35, 0, "forty"},
      {"loop at the length", "forty", 1, 0, false, 40, 0, 0, "forty"},
      {"loop over a single frame", "single", 1, 0, false, 3, 0, 0, "single"},
      {"forward past the end", "forty", 0, 0, false, 41, 40, 1, "forty"},
      {"forward past the end, queued", "forty", 0, 0, true, 41, 7, 0, "ten"},
      {"forward below zero", "forty", 0, 0, false, -3, 0, 0, "forty"},
      {"forward inside", "forty", 0, 0, false, 12.5f, 12.5f, 0, "forty"},
      {"reverse below zero", "forty", 0, 1, false, -2, 0, 1, "forty"},
      {"reverse past the end", "forty", 0, 1, false, 41, 40, 0, "forty"},
  };
  for (const SetTimeCase& c : cases) {
    cAnimationControl control(&skeleton);
    control.setAnimation(c.animation, false);
    control.loop = c.loop;
    control.reverse = c.reverse;
    control.clearFinished();
    if (c.queued) {
      control.queueAnimation({"ten", 7.0f, 1, true, 2.0f});
      ASSERT_EQ(control.queue.size(), 1u);
    }
    control.setTime(c.t);
    EXPECT_FLOAT_EQ(control.getTime(), c.time) << c.what;
    EXPECT_EQ(control.isFinished(), c.finished) << c.what;
    EXPECT_EQ(control.getAnimationName(), c.playing) << c.what;
    if (c.queued) {
      EXPECT_TRUE(control.queue.empty()) << c.what;
      EXPECT_EQ(control.reverse, 1) << c.what;
      EXPECT_EQ(control.loop, 1) << c.what;
      EXPECT_EQ(control.speed, 2.0f) << c.what;
      EXPECT_EQ(control.blending, 1) << c.what << ": the queued animation blends in";
    }
  }
}

TEST_F(ControlFixture, QueuedAnimationLeavesFinishedAsItWas) {
  cAnimationControl control(&skeleton);
  control.setAnimation("forty", false);
  control.setFinished();
  control.queueAnimation({"ten", 0.0f, 0, false, 1.0f});
  control.queueAnimation({"missing", 0.0f, 0, false, 1.0f});
  EXPECT_EQ(control.queue.size(), 1u) << "a name the library lacks is dropped";
  control.setTime(50);
  EXPECT_EQ(control.getAnimationName(), "ten");
  EXPECT_EQ(control.isFinished(), 1) << "not touched on the queue's path";
}

TEST_F(ControlFixture, SwitchingAnimations) {
  cAnimationControl control(&skeleton);
  control.setTime(12);
  EXPECT_EQ(control.getTime(), 0.0f) << "nothing plays: the time becomes 0";

  control.setAnimation("forty", true);
  EXPECT_EQ(control.blending, 0) << "no blend from nothing";
  control.setTime(12);
  control.getPose("bone")->local = Translation(3, 0, 0);
  control.previousPose["other"] = Translation(9, 0, 0);

  control.setAnimation("forty", true);
  EXPECT_EQ(control.blending, 0) << "the current name starts no blend";

  control.setAnimation("ten", true);
  EXPECT_EQ(control.blending, 1);
  EXPECT_EQ(control.blendProgress, 0.0f);
  ASSERT_NE(control.getPreviousPose("bone"), nullptr);
  ExpectMatrixNear(*control.getPreviousPose("bone"), Translation(3, 0, 0), 0.0f, "the pose kept");
  ExpectMatrixNear(*control.getPreviousPose("other"), Translation(9, 0, 0), 0.0f, "other names stay");
  EXPECT_EQ(control.getTime(), 12.0f) << "the switch keeps the time";

  control.setAnimation("forty", false);
  EXPECT_EQ(control.blending, 0) << "an unblended switch ends the blend";

  control.setAnimation("missing", true);
  EXPECT_EQ(control.getAnimationName(), "");
  EXPECT_EQ(control.getTime(), 12.0f) << "an unknown name keeps the time";
  EXPECT_EQ(control.getLength(), 0.0f);
}

}  // namespace

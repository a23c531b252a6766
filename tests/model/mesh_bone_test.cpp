// The skeleton: bones and the control registry, the bone matrix with its
// rest and axis corrections, pose sampling and world matrices, and what one
// update does to its control and to the object's meshes.
#include "model/mesh_bone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gfx/vertex_buffer.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/bone_weights.h"
#include "model/object_entry.h"
#include "object_fixture.h"

using namespace zqv;
using namespace model_test;

namespace {

bool SameMatrix(const MATRIX4& a, const MATRIX4& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

MATRIX4 Interpolate(const MATRIX4& a, const MATRIX4& b, float t) {
  MATRIX4 out;
  XMatrixInterpolate(&out, a, b, t);
  return out;
}

// A track of keys translation(frame x step + shift, 0, 0) for frames 0 to
// frameCount - 1.
void AddTrack(cAnimation* animation, const std::string& bone, int32_t frameCount, float step, float shift = 0.0f) {
  cAnimationTrack* track = animation->addTrack(bone);
  for (int32_t frame = 0; frame < frameCount; ++frame) {
    *track->getOrCreateKey(frame) = Translation(static_cast<float>(frame) * step + shift, 0, 0);
  }
  animation->setFrameCount(frameCount);
}

// An object with a skeleton the entry owns.
struct SkeletonFixture : testing::Test {
  cObjectEntry entry;
  cMeshBone* skeleton = new cMeshBone(&entry);
  cAnimationLibrary* library = skeleton->getAnimationLibrary();
  void SetUp() override { entry.SetMeshBone(skeleton); }

  cMesh* AddQuad(const std::string& name) { return entry.AddMesh(name, MakePair(QuadList(), {0, 1, 2, 0, 2, 3})); }
  static std::vector<GFXVertexBuffer> QuadList() {
    return {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0), Vertex(0, 1, 0)};
  }
  // A playing control of the animation at time t.
  cAnimationControl* Playing(const std::string& animation, float t, cAnimationControl* control = nullptr) {
    if (control == nullptr) control = skeleton->getAnimationControl();
    control->setAnimation(animation, false);
    control->clearFinished();
    control->setTime(t);
    return control;
  }
};

// --- bones and controls ---

TEST_F(SkeletonFixture, BonesByNameAndById) {
  sBone* hip = skeleton->addBone(3, "hip", -1);
  ExpectMatrixNear(hip->local, Identity(), 0.0f, "a new bone's local");
  hip->local = Translation(1, 0, 0);
  sBone* again = skeleton->addBone(9, "hip", 4);
  EXPECT_EQ(again, hip);
  EXPECT_EQ(again->id, 3) << "an existing bone is returned unchanged";
  EXPECT_EQ(again->parentId, -1);
  skeleton->addBone(5, "knee", 3);
  EXPECT_EQ(skeleton->findBone("knee")->parentId, 3);
  EXPECT_EQ(skeleton->findBone("ankle"), nullptr);
  EXPECT_EQ(skeleton->findBoneById(3), hip);
  EXPECT_EQ(skeleton->findBoneById(5)->name, "knee");
  EXPECT_EQ(skeleton->findBoneById(7), nullptr);
  EXPECT_EQ(skeleton->findBoneById(-1), nullptr);
  skeleton->addBone(7, "toe", 5);
  EXPECT_EQ(skeleton->findBoneById(7)->name, "toe") << "a bone added after a lookup is found";
}

TEST_F(SkeletonFixture, ControlRegistryAndTheDefault) {
  cAnimationControl* original = skeleton->getAnimationControl();
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(skeleton->findOrCreateAnimationControl("default"), original);
  EXPECT_EQ(skeleton->getDefaultControlName(), "default");

  skeleton->setDefaultControl("walk");
  cAnimationControl* walk = skeleton->getAnimationControl();
  EXPECT_NE(walk, original);
  EXPECT_EQ(skeleton->findOrCreateAnimationControl("walk"), walk);
  EXPECT_EQ(skeleton->getDefaultControlName(), "walk");

  skeleton->replaceDefaultControl(nullptr);
  EXPECT_EQ(skeleton->getAnimationControl(), walk) << "null is ignored";
  cAnimationControl outside(skeleton);
  skeleton->replaceDefaultControl(&outside);
  EXPECT_EQ(skeleton->getDefaultControlName(), "") << "an unregistered default has no key";
  skeleton->replaceDefaultControl(walk);

  skeleton->removeAnimationControl("default");
  EXPECT_EQ(skeleton->findOrCreateAnimationControl("default"), original) << "\"default\" is never removed";
  skeleton->removeAnimationControl("walk");
  EXPECT_EQ(skeleton->getAnimationControl(), original) << "a removed default falls back to \"default\"";
  EXPECT_EQ(skeleton->controls.count("walk"), 0u);
  skeleton->removeAnimationControl("never made");
  EXPECT_EQ(skeleton->controls.size(), 1u);
}

// --- the bone matrix ---

TEST(MeshBoneAxes, ConversionMatrixHasTheListedValues) {
  const MATRIX4 expected{{1.0f, -0.0f, -8.74227766e-08f, 0.0f, 8.74227766e-08f, -4.37113883e-08f, 1.0f, 0.0f,
                          3.82137093e-15f, 1.0f, 4.37113883e-08f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
  const MATRIX4& c = cMeshBone::AxisConversion();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(c.m[i], expected.m[i]) << "element " << i;
  EXPECT_TRUE(std::signbit(c.m[1])) << "row 0 keeps its negative zero";
  EXPECT_EQ(&cMeshBone::AxisConversion(), &c) << "built once";
}

TEST_F(SkeletonFixture, RigidMeshWithoutABoneGetsTheRestCorrections) {
  cMesh* old = AddQuad("old");
  old->FileVersion = 3;
  old->BakedInverse = RotationZ(0.4f);
  cMesh* pivoted = AddQuad("pivoted");
  pivoted->FileVersion = 4;
  pivoted->BakedInverse = RotationZ(0.4f);
  pivoted->FileMatrix = Translation(1, 2, 3) * Scaling(2, 2, 2);
  pivoted->FileInverse = Translation(-7, 0, 0);  // no true inverse, so the order shows
  ASSERT_EQ(pivoted->RenderState->TransformMode.load(), 1);

  skeleton->attachRigidMeshes(nullptr);
  MATRIX4 placed;
  old->GetMatrix(&placed);
  EXPECT_TRUE(SameMatrix(placed, old->BakedInverse)) << "version 3: the inverse rest rotation";
  EXPECT_EQ(old->RenderState->TransformMode.load(), 1);

  const MATRIX4 expected = ((pivoted->BakedInverse * (Identity() * pivoted->FileInverse)) * pivoted->FileMatrix) *
                           cMeshBone::AxisConversion();
  pivoted->GetMatrix(&placed);
  EXPECT_TRUE(SameMatrix(placed, expected)) << "version 4: pivot inverse, rest, pivot, axes";
  EXPECT_EQ(pivoted->RenderState->TransformMode.load(), -1);
}

TEST_F(SkeletonFixture, BoneMatrixPutsTheOffsetBeforeThePose) {
  cMesh* mesh = AddQuad("skin");
  mesh->BakedInverse = Scaling(2, 1, 1);
  sBonePose pose;
  pose.world = Translation(0, 5, 0);
  sBoneWeights weights(0);
  weights.offset = RotationZ(1.0f);
  EXPECT_TRUE(SameMatrix(skeleton->computeBoneMatrix(mesh, &pose, &weights),
                         Scaling(2, 1, 1) * (RotationZ(1.0f) * Translation(0, 5, 0))));
  EXPECT_TRUE(SameMatrix(skeleton->computeBoneMatrix(mesh, nullptr, nullptr), Scaling(2, 1, 1)));
}

// --- sampling ---

TEST_F(SkeletonFixture, WorldMatricesFollowTheParentChain) {
  sBone* root = skeleton->addBone(0, "root", -1);
  sBone* a = skeleton->addBone(1, "a", 0);
  sBone* b = skeleton->addBone(2, "b", 1);
  sBone* lost = skeleton->addBone(3, "lost", 42);  // parent missing: a root
  root->local = RotationZ(0.5f) * Translation(1, 0, 0);
  a->local = Translation(0, 2, 0) * Scaling(1, 2, 1);
  b->local = RotationZ(-0.25f) * Translation(0, 0, 3);
  lost->local = Translation(4, 4, 4);
  cAnimation* still = library->getOrAdd("still");
  still->setFrameCount(1);

  cAnimationControl* control = Playing("still", 0);
  skeleton->sampleAnimation(still, control);
  const MATRIX4 rootWorld = root->local;
  const MATRIX4 aWorld = a->local * rootWorld;
  EXPECT_TRUE(SameMatrix(control->getPose("root")->world, rootWorld));
  EXPECT_TRUE(SameMatrix(control->getPose("a")->world, aWorld));
  EXPECT_TRUE(SameMatrix(control->getPose("b")->world, b->local * aWorld));
  EXPECT_TRUE(SameMatrix(control->getPose("lost")->world, lost->local));
  for (const char* name : {"root", "a", "b", "lost"}) EXPECT_TRUE(control->getPose(name)->worldValid) << name;
}

TEST_F(SkeletonFixture, AParentCycleEndsTheWalk) {
  sBone* a = skeleton->addBone(1, "a", 2);
  sBone* b = skeleton->addBone(2, "b", 1);
  sBone* self = skeleton->addBone(3, "self", 3);
  a->local = Translation(1, 0, 0);
  b->local = Translation(0, 1, 0);
  self->local = Translation(0, 0, 1);
  cAnimation* still = library->getOrAdd("still");
  cAnimationControl* control = Playing("still", 0);
  skeleton->sampleAnimation(still, control);  // returns at all
  EXPECT_TRUE(SameMatrix(control->getPose("self")->world, self->local));
  const MATRIX4 aWorld = control->getPose("a")->world;
  const MATRIX4 bWorld = control->getPose("b")->world;
  EXPECT_TRUE(SameMatrix(aWorld, a->local * b->local) || SameMatrix(bWorld, b->local * a->local))
      << "the bone met again counts as the root";
}

TEST_F(SkeletonFixture, SamplingInterpolatesKeysAndWrapsAtTheEnd) {
  skeleton->addBone(0, "bone", -1)->local = Translation(0, 9, 0);
  skeleton->addBone(1, "still", 0)->local = Translation(0, 0, 7);
  cAnimation* clip = library->getOrAdd("clip");
  cAnimationTrack* track = clip->addTrack("bone");
  const MATRIX4 keys[3] = {Translation(0, 0, 0), RotationZ(1.0f) * Translation(2, 0, 0),
                           Scaling(2, 2, 2) * Translation(0, 4, 0)};
  for (int32_t frame = 0; frame < 3; ++frame) *track->getOrCreateKey(frame) = keys[frame];
  clip->setFrameCount(3);  // length 2
  cAnimationTrack* sparse = clip->addTrack("still");
  *sparse->getOrCreateKey(0) = Translation(5, 0, 0);  // frame 1 missing

  struct Case {
    const char* what;
    float time;
    int32_t loop;
    MATRIX4 bone;
    MATRIX4 still;
  };
  const MATRIX4 bind = Translation(0, 0, 7);
  const Case cases[] = {
      {"halfway between keys 0 and 1", 0.5f, 0, Interpolate(keys[0], keys[1], 0.5f), Translation(5, 0, 0)},
      {"on a key", 1.0f, 0, Interpolate(keys[1], keys[2], 0.0f), bind},
      {"past the last key, no loop", 2.5f, 0, Interpolate(keys[2], keys[2], 0.5f), bind},
      {"past the last key, loop", 2.5f, 1, Interpolate(keys[2], keys[0], 0.5f), Translation(5, 0, 0)},
  };
  cAnimationControl* control = Playing("clip", 0);
  for (const Case& c : cases) {
    control->time = c.time;  // past the end on purpose: setTime would clamp or wrap
    control->loop = c.loop;
    skeleton->sampleAnimation(clip, control);
    EXPECT_TRUE(SameMatrix(control->getPose("bone")->local, c.bone)) << c.what;
    EXPECT_TRUE(SameMatrix(control->getPose("still")->local, c.still))
        << c.what << ": the one key there stands (current or next), none leaves the bind pose";
  }
}

TEST_F(SkeletonFixture, SamplingBlendsFromThePreviousPose) {
  skeleton->addBone(0, "bone", -1);
  cAnimation* clip = library->getOrAdd("clip");
  AddTrack(clip, "bone", 5, 1.0f);
  cAnimationControl* control = Playing("clip", 2);
  control->previousPose["bone"] = RotationZ(1.0f);
  control->blending = 1;
  control->blendProgress = 0.25f;
  skeleton->sampleAnimation(clip, control);
  EXPECT_TRUE(SameMatrix(control->getPose("bone")->local, Interpolate(RotationZ(1.0f), Translation(2, 0, 0), 0.25f)));
}

// --- update ---

TEST_F(SkeletonFixture, UpdateAdvancesThirtyFramesASecond) {
  skeleton->addBone(0, "bone", -1);
  AddTrack(library->getOrAdd("clip"), "bone", 41, 1.0f);
  cAnimationControl* control = Playing("clip", 5);
  skeleton->update(1.0f / 30.0f, 0, nullptr);
  EXPECT_NEAR(control->getTime(), 6.0f, 1e-5f);
  EXPECT_FALSE(control->timeChanged);
  EXPECT_NEAR(control->getPose("bone")->local.m[12], 6.0f, 1e-5f) << "sampled at the new time";
  control->reverse = 1;
  skeleton->update(1.0f / 30.0f, 0, nullptr);
  EXPECT_NEAR(control->getTime(), 5.0f, 1e-5f);
  control->speed = 3.0f;
  skeleton->update(1.0f / 30.0f, ANIM_UPDATE_NO_ADVANCE, nullptr);
  EXPECT_NEAR(control->getTime(), 5.0f, 1e-5f) << "no advance";
  skeleton->update(1.0f / 30.0f, 0, nullptr);
  EXPECT_NEAR(control->getTime(), 2.0f, 1e-5f) << "at speed 3";
}

TEST_F(SkeletonFixture, FinishedControlSamplesOnlyAfterSetTimeOrWhenForced) {
  skeleton->addBone(0, "arm", -1);
  AddTrack(library->getOrAdd("clip"), "arm", 11, 1.0f);
  cMesh* arm = AddQuad("arm");
  cAnimationControl* control = Playing("clip", 3);
  control->setFinished();

  auto armX = [&] {
    MATRIX4 m;
    arm->GetMatrix(&m);
    return m.m[12];
  };
  skeleton->update(1.0f, 0, nullptr);
  EXPECT_EQ(control->getTime(), 3.0f) << "finished: no advance";
  EXPECT_EQ(armX(), 3.0f) << "one sample after setTime";

  control->time = 6.0f;  // not through setTime
  arm->ResetMatrix();
  skeleton->update(1.0f, 0, nullptr);
  EXPECT_EQ(control->getPose("arm")->local.m[12], 3.0f) << "no new sample";
  EXPECT_EQ(armX(), 3.0f) << "the rigid mesh is still placed";

  skeleton->update(1.0f, ANIM_UPDATE_FORCE_SAMPLE, nullptr);
  EXPECT_EQ(armX(), 6.0f) << "forced";

  control->setTime(8.0f);
  skeleton->update(1.0f, 0, nullptr);
  EXPECT_EQ(armX(), 8.0f) << "setTime earns one sample";
  control->time = 9.0f;
  skeleton->update(1.0f, 0, nullptr);
  EXPECT_EQ(armX(), 8.0f) << "and only one";
}

TEST_F(SkeletonFixture, MissingAnimationFallsBackToTheFirstWithoutAdvancing) {
  skeleton->addBone(0, "bone", -1);
  AddTrack(library->getOrAdd("first"), "bone", 11, 1.0f, 50.0f);
  AddTrack(library->getOrAdd("another"), "bone", 11, 1.0f);
  cAnimationControl* control = skeleton->getAnimationControl();
  control->clearFinished();
  control->time = 4.0f;
  skeleton->update(1.0f, 0, nullptr);
  EXPECT_EQ(control->getAnimationName(), "first") << "the first added, not the first by name";
  EXPECT_EQ(control->getTime(), 0.0f) << "from 0, not advanced";
  EXPECT_EQ(control->getPose("bone")->local.m[12], 50.0f) << "sampled";
}

TEST_F(SkeletonFixture, EmptyLibraryChangesNothing) {
  skeleton->addBone(0, "arm", -1)->local = Translation(1, 1, 1);
  cMesh* arm = AddQuad("arm");
  arm->SetMatrix(Translation(7, 7, 7));
  cAnimationControl* control = skeleton->getAnimationControl();
  control->clearFinished();
  control->time = 4.0f;
  skeleton->update(1.0f, ANIM_UPDATE_FORCE_SAMPLE, nullptr);
  EXPECT_EQ(control->getTime(), 4.0f);
  EXPECT_TRUE(control->pose.empty()) << "nothing sampled";
  MATRIX4 m;
  arm->GetMatrix(&m);
  EXPECT_TRUE(SameMatrix(m, Translation(7, 7, 7)));
  EXPECT_FALSE(skeleton->poseValid);
}

TEST_F(SkeletonFixture, BlendEndsAtOnceOrLastsTwiceTheBlendTimeOverSpeed) {
  skeleton->addBone(0, "bone", -1);
  AddTrack(library->getOrAdd("a"), "bone", 41, 0.0f);
  AddTrack(library->getOrAdd("same"), "bone", 41, 0.0f, 0.05f);  // off by 0.05 in total
  AddTrack(library->getOrAdd("apart"), "bone", 41, 0.0f, 1.0f);  // off by 1
  struct Case {
    const char* to;
    float speed;
    float stillBlending;  // seconds after which the blend still runs (0: ends at once)
    float ended;          // seconds after which it has ended
  };
  const Case cases[] = {{"same", 1.0f, 0.0f, 0.05f}, {"apart", 1.0f, 0.45f, 0.55f}, {"apart", 2.0f, 0.2f, 0.3f}};
  for (const Case& c : cases) {
    cAnimationControl* control = skeleton->findOrCreateAnimationControl(std::string(c.to) + std::to_string(c.speed));
    Playing("a", 2, control);
    control->loop = 1;
    skeleton->update(0.0f, 0, control);  // samples "a"
    control->setAnimation(c.to, true);
    control->speed = c.speed;
    ASSERT_EQ(control->blending, 1);
    float elapsed = 0.0f;
    const float step = 0.05f;
    for (; elapsed + step / 2 < c.stillBlending; elapsed += step) skeleton->update(step, 0, control);
    if (c.stillBlending > 0.0f) {
      EXPECT_EQ(control->blending, 1) << c.to << " at speed " << c.speed << " after " << elapsed << " s";
      EXPECT_GT(control->blendProgress, 0.0f);
    }
    for (; elapsed + step / 2 < c.ended; elapsed += step) skeleton->update(step, 0, control);
    EXPECT_EQ(control->blending, 0) << c.to << " at speed " << c.speed << " after " << elapsed << " s";
  }
}

TEST_F(SkeletonFixture, PoseValidAndShaderLayoutFollowTheFlags) {
  skeleton->addBone(0, "bone", -1);
  AddTrack(library->getOrAdd("clip"), "bone", 11, 1.0f);
  Playing("clip", 1);
  skeleton->update(0.0f, ANIM_UPDATE_NO_SKINNING, nullptr);
  EXPECT_TRUE(skeleton->poseValid) << "kept for a later skinning update";
  EXPECT_FALSE(skeleton->shaderSkinningReady);
  skeleton->update(0.0f, ANIM_UPDATE_SHADER_SKINNING, nullptr);
  EXPECT_FALSE(skeleton->poseValid);
  EXPECT_TRUE(skeleton->shaderSkinningReady);
  skeleton->update(0.0f, 0, nullptr);
  EXPECT_FALSE(skeleton->shaderSkinningReady) << "a CPU update overwrites the shader layout";
}

TEST_F(SkeletonFixture, UpdateHoldsTheSkeletonLock) {
  skeleton->addBone(0, "bone", -1);
  AddTrack(library->getOrAdd("clip"), "bone", 41, 1.0f);
  cAnimationControl* control = Playing("clip", 1);
  std::atomic<bool> done{false};
  skeleton->lock.Lock();
  std::thread worker([&] {
    skeleton->update(1.0f / 30.0f, 0, nullptr);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done.load()) << "waits for the lock";
  skeleton->lock.Unlock();
  worker.join();
  EXPECT_TRUE(done.load());
  EXPECT_NEAR(control->getTime(), 2.0f, 1e-5f);
}

// --- bounds cache ---

TEST_F(SkeletonFixture, GenerateCacheRecordsOneBoxPerFrameOfEverySkinnedMesh) {
  AddQuad("rigid");
  skeleton->generateCache();
  EXPECT_FALSE(skeleton->boundsCacheReady) << "no skinned mesh";

  cMesh* skin = AddQuad("skin");
  skin->SkinnedVertexBuffer = new cVertexBuffer(GetKernel(), 4, 2);
  AddTrack(library->getOrAdd("three"), "bone", 4, 1.0f);
  AddTrack(library->getOrAdd("one"), "bone", 2, 1.0f);
  skeleton->generateCache();
  EXPECT_TRUE(skeleton->boundsCacheReady);
  ASSERT_EQ(skeleton->boundsCache.size(), 1u);
  EXPECT_EQ(skeleton->boundsCache["skin"]["three"].size(), 3u);
  EXPECT_EQ(skeleton->boundsCache["skin"]["one"].size(), 1u);
  EXPECT_EQ(skeleton->controls.count("generateCache"), 0u) << "the temporary control is gone";
}

TEST_F(SkeletonFixture, CachedBoundsFollowTheDefaultControlsFrame) {
  cMesh* skin = AddQuad("skin");
  AddTrack(library->getOrAdd("three"), "bone", 4, 1.0f);
  std::vector<sBoundingBox>& boxes = skeleton->boundsCache["skin"]["three"];
  for (int frame = 1; frame <= 3; ++frame) {
    sBoundingBox box;
    box.Set({0, 0, 0}, {static_cast<float>(frame), 1, 1});
    boxes.push_back(box);
  }
  skeleton->boundsCacheReady = true;
  cAnimationControl* control = Playing("three", 0.5f);
  struct Case {
    float time;
    float maxX;  // 0: the box stays as it was
  };
  for (const Case c : {Case{0.5f, 1.0f}, Case{2.0f, 3.0f}, Case{3.0f, 0.0f}}) {
    skin->ResetLocalBounds();
    control->setTime(c.time);
    skeleton->applyCachedBounds(skin);
    VECTOR3 lo, hi;
    skin->GetLocalMinMax(&lo, &hi);
    if (c.maxX > 0.0f) {
      EXPECT_EQ(hi.x, c.maxX) << "time " << c.time;
    } else {
      EXPECT_LT(hi.x, 1.0f) << "time " << c.time << ": no box applied";
    }
  }
}

}  // namespace

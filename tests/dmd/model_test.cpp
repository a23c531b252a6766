// 3D model animations of the colour screen with the generated display
// models ("dmd_demo": "spin" and "spin_loop"; "dmd_transition":
// "transition_wipe_in" and "_out"): the random choice of an animation, the
// intro running on into its loop, a transition's switch point and end, the
// timing of the end, and animations destroyed while their jobs run.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "dmd_test_support.h"
#include "draw2d/draw2d_test_support.h"
#include "gfx/texture_manager.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/dat_object.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/model_reader.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "model/render_state.h"

using namespace zqv;
using namespace zqv::dmdtest;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ModelAnimation : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    kernel->m_manTexture = new cManTexture();
    kernel->m_manObject = new cManObject();
    SetModelReader(GetDATModelReader());
    const std::filesystem::path folder = std::filesystem::path(ZQV_GENERATED_CONTENT) / "anim/common/deluxe";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      files.Add("anim/common/deluxe/" + entry.path().filename().string(), ReadFile(entry.path().string()));
    }
    files.Add("anim/common/deluxe/deluxe_common_object.xml",
              ReadFile(std::string(ZQV_SOURCE_DIR) + "/content/anim/common/deluxe/deluxe_common_object.xml"));
    MakeDisplay(DMD_MODE_LCD);
  }
  void TearDown() override {
    display.reset();
    SetModelReader(nullptr);
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    DisplayTest::TearDown();
  }
  // A top-level animation of the model file at fps with delay seconds.
  cDMDAnimation* AddModel(const std::string& name, const std::string& file, int32_t fps = 30, float delay = 2.0f) {
    std::unique_ptr<cDMDAnimation> animation = display->CreateAnimation(name, "", file, -1, fps);
    animation->delayFrames = static_cast<float>(fps) * delay;
    animation->playCount = 1;
    cDMDAnimation* raw = animation.get();
    display->StoreAnimation(std::move(animation));
    return raw;
  }
  static cAnimationControl* Control(cDMDAnimation* animation) {
    return animation->model->GetMeshBone()->getAnimationControl();
  }
  // Steps until the bits appear (or the limit); the steps taken, -1 when
  // they never did. Each step waits for its job, as the next redraw would.
  int StepsUntil(cDMDAnimation* animation, uint32_t bits, float dt, int32_t flags, int limit = 400,
                 uint32_t* seen = nullptr) {
    for (int i = 1; i <= limit; ++i) {
      const uint32_t r = animation->Update(dt, flags);
      animation->WaitModelJobs();
      if ((r & bits) != 0) {
        if (seen != nullptr) *seen = r;
        return i;
      }
    }
    return -1;
  }
  int StepsUntilAnimation(cDMDAnimation* animation, const std::string& name, float dt, int32_t flags, int limit = 400) {
    for (int i = 1; i <= limit; ++i) {
      animation->Update(dt, flags);
      animation->WaitModelJobs();
      if (Control(animation)->getAnimationName() == name) return i;
    }
    return -1;
  }

  zqv::test2d::MemoryFiles files;
};

TEST_F(ModelAnimation, CreatedFromTheDisplayModelsFolderWithItsBatcher) {
  cDMDAnimation* spin = AddModel("spin", "dmd_demo");
  ASSERT_NE(spin->model, nullptr) << "no atlas of that name: the model";
  EXPECT_EQ(spin->atlas, nullptr);
  EXPECT_EQ(spin->model->GetRefCount(), 1);
  ASSERT_NE(spin->model->GetMeshBone(), nullptr);
  EXPECT_EQ(Control(spin)->getAnimationName(), "spin") << "the library's first animation";
  EXPECT_EQ(spin->frameCount, 10) << "its length";
  cObjectOptimization* batch = display->FindModelBatch(spin->model);
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->dynamics, 1);
  EXPECT_EQ(batch->skipHidden, 0);
  EXPECT_EQ(batch->maxMembers, 64);
  EXPECT_EQ(batch->members.size(), 1u);
  cMesh* plate = spin->model->GetMesh("plate");
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(sMeshRenderState::Read(plate->RenderState->Optimized), 1);
  EXPECT_EQ(sMeshRenderState::Read(plate->RenderState->Culling), 0) << "the shared property file";

  cDMDAnimation* again = AddModel("again", "dmd_demo");
  EXPECT_EQ(again->model, spin->model) << "loaded once";
  EXPECT_EQ(spin->model->GetRefCount(), 2);
  EXPECT_EQ(display->FindModelBatch(spin->model), batch) << "one batcher";

  cObjectEntry* model = spin->model;
  display.reset();
  EXPECT_EQ(model->GetRefCount(), 0) << "each animation gave its reference back";
}

TEST_F(ModelAnimation, PickTable) {
  cObjectEntry* model = kernel->m_manObject->Create("library", MANAGER_STATIC);
  model->SetMeshBone(new cMeshBone(model));
  cAnimationLibrary* library = model->GetMeshBone()->getAnimationLibrary();
  cDMDAnimation* a = Add("a");
  a->model = model;

  EXPECT_EQ(a->PickModelAnimation(false), std::string(1, '\xFF')) << "an empty library: the last pick";
  struct Case {
    const char* name;
    const char* picked;
  };
  const Case cases[] = {
      {"transition_wipe_out", "transition_wipe_in"},  // a transition begins with its "_in" part
      {"transition_wipe_in", "transition_wipe_in"},
      {"spin_loop", "spin"},
      {"spinloop", "spin"},
      {"loop", ""},
      {"op", "op"},  // shorter than "loop"
      {"transition_loop", "transition_loop"},
  };
  for (const Case& c : cases) {
    library->animations.clear();
    library->names.clear();
    library->getOrAdd(c.name)->setFrameCount(2);
    EXPECT_EQ(a->PickModelAnimation(true), c.picked) << c.name;
    EXPECT_EQ(a->lastPick, c.picked);
    EXPECT_EQ(a->PickModelAnimation(false), c.picked) << c.name << ": the only name is taken after five tries";
  }

  library->animations.clear();
  library->names.clear();
  for (int i = 0; i < 20; ++i) library->getOrAdd("n" + std::to_string(i))->setFrameCount(2);
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string last = a->lastPick;
    const std::string pick = a->PickModelAnimation(false);
    EXPECT_NE(pick, last) << "another than the last one, when there is";
    seen.insert(pick);
  }
  EXPECT_GT(seen.size(), 5u);
  a->model = nullptr;
}

TEST_F(ModelAnimation, IntroRunsOnIntoItsLoopAndEndsAfterTheDelay) {
  cDMDAnimation* spin = AddModel("spin", "dmd_demo", 30, 2.0f);
  spin->Start();
  EXPECT_EQ(Control(spin)->getAnimationName(), "spin") << "\"spin_loop\" picked plays from the intro too";
  EXPECT_EQ(Control(spin)->loop, 0);

  const float dt = 0.05f;
  const int intro = StepsUntilAnimation(spin, "spin_loop", dt, DMD_UPDATE_CURRENT);
  ASSERT_GT(intro, 0);
  // 10 frames at 30 a second take 1/3 s; the switch comes with the update
  // after the job that finished it.
  EXPECT_NEAR(intro * dt, 10.0f / 30.0f + 2 * dt, dt);
  EXPECT_EQ(Control(spin)->loop, 1);
  EXPECT_EQ(spin->time, 0.0f) << "time runs only while looping";

  const int loop = StepsUntil(spin, DMD_EVENT_ENDED, dt, DMD_UPDATE_CURRENT);
  EXPECT_NEAR(loop * dt, 2.0f, dt * 1.01f) << "the delay after the loop began";
  EXPECT_EQ(StepsUntil(spin, DMD_EVENT_ENDED, dt, DMD_UPDATE_CURRENT, 20), -1) << "reported once";

  // Asked for again a second into its loop: the delay plus two seconds
  // from the restart.
  spin->Stop(false, false);
  spin->Start();
  ASSERT_GT(StepsUntilAnimation(spin, "spin_loop", dt, DMD_UPDATE_CURRENT), 0);
  EXPECT_EQ(StepsUntil(spin, DMD_EVENT_ENDED, dt, DMD_UPDATE_CURRENT, 20), -1);
  spin->Restart();
  EXPECT_FLOAT_EQ(spin->holdFrames, 60.0f);
  EXPECT_EQ(spin->time, 0.0f);
  const int restarted = StepsUntil(spin, DMD_EVENT_ENDED, dt, DMD_UPDATE_CURRENT);
  EXPECT_NEAR(restarted * dt, 4.0f, dt * 1.01f) << "a restart grants two seconds more";
}

TEST_F(ModelAnimation, IdlePageLoopsForEver) {
  cDMDAnimation* spin = AddModel("spin", "dmd_demo", 30, 0.5f);
  spin->Start();
  EXPECT_GT(StepsUntilAnimation(spin, "spin_loop", 0.05f, DMD_UPDATE_IDLE), 0);
  EXPECT_EQ(StepsUntil(spin, DMD_EVENT_ENDED, 0.05f, DMD_UPDATE_IDLE, 200), -1);
  EXPECT_EQ(spin->time, 0.0f);
}

TEST_F(ModelAnimation, TransitionSwitchesAfterItsInPartAndEndsAfterItsOut) {
  cDMDAnimation* wipe = AddModel("transitions", "dmd_transition", 30);
  wipe->Start();
  EXPECT_EQ(Control(wipe)->getAnimationName(), "transition_wipe_in");
  uint32_t bits = 0;
  const int in = StepsUntil(wipe, DMD_EVENT_SWITCH | DMD_EVENT_ENDED, 0.05f, DMD_UPDATE_TRANSITION, 400, &bits);
  ASSERT_GT(in, 0);
  EXPECT_EQ(bits, static_cast<uint32_t>(DMD_EVENT_SWITCH | DMD_EVENT_SWITCHED)) << "the switch point, no end";
  EXPECT_EQ(Control(wipe)->getAnimationName(), "transition_wipe_out");
  const int out = StepsUntil(wipe, DMD_EVENT_SWITCH | DMD_EVENT_ENDED, 0.05f, DMD_UPDATE_TRANSITION, 400, &bits);
  ASSERT_GT(out, 0);
  EXPECT_EQ(bits, static_cast<uint32_t>(DMD_EVENT_ENDED));
  // 6 frames at 1.5 a step: four jobs, seen by the fifth update.
  EXPECT_NEAR(out, 5, 1) << "the out part's 6 frames";
}

TEST_F(ModelAnimation, ModelCollectedFallsBackToTheTextCopy) {
  cDMDAnimation* spin = AddModel("spin", "dmd_demo", 32, 0.25f);
  spin->Start();
  // Its last reference goes, and the manager collects it.
  display->ReleaseModel(spin->model);
  kernel->m_manObject->GC();
  // The text-copy path ends after 0.25 s; no job is posted.
  EXPECT_EQ(StepsUntil(spin, DMD_EVENT_ENDED, 0.125f, DMD_UPDATE_CURRENT, 10), 2);
  spin->model = nullptr;
}

TEST_F(ModelAnimation, DestroyedWithJobsPending) {
  for (int round = 0; round < 20; ++round) {
    MakeDisplay(DMD_MODE_LCD);
    cDMDAnimation* spin = AddModel("spin", "dmd_demo");
    cDMDAnimation* wipe = AddModel("transitions", "dmd_transition");
    spin->Start();
    wipe->Start();
    for (int i = 0; i < round % 4 + 1; ++i) {
      spin->Update(0.05f, DMD_UPDATE_CURRENT);
      wipe->Update(0.05f, DMD_UPDATE_TRANSITION);
    }
    display.reset();  // the jobs may still be queued or running
  }
  kernel->m_manObject->GC();
}

}  // namespace

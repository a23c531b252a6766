// The display object around its playback: the debug keys, the model batch
// bookkeeping, the hand-over of the rules step, and a script thread asking
// for animations while the main thread redraws.
#include <atomic>
#include <thread>

#include "dmd_test_support.h"
#include "fs/mem_file.h"
#include "kernel/controll.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "script/event_base.h"
#include "support/held_keys.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::dmdtest;

namespace {

constexpr int32_t kPlus = 334;
constexpr int32_t kMinus = 333;
constexpr int32_t kMultiply = 332;

class DebugKeys : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    kernel->m_controll = new cXControll(kernel);
    kernel->m_controll->SetInputSource(std::make_unique<cHeldKeys>(&keys));
    MakeDisplay(DMD_MODE_DMD);
  }
  void TearDown() override {
    display.reset();
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    DisplayTest::TearDown();
  }
  // One poll with the keys held.
  void Poll(std::vector<int32_t> held) {
    keys = std::move(held);
    kernel->m_controll->Update(0.016);
    display->DebugKeys();
  }
  void Press(int32_t key) {
    Poll({key});
    Poll({});
  }
  std::string Idle() {
    cDMDAnimation* idle = display->GetIdleAnimation();
    return idle != nullptr ? idle->name : std::string("(none)");
  }

  std::vector<int32_t> keys;
};

TEST_F(DebugKeys, OneStepPerPressAndNonePastTheLast) {
  LogCapture log(LOG_ERROR);
  for (const char* name : {"a", "b", "c"}) Add(name);
  cDMDAnimation* current = Add("d");
  display->PlayAnimation("d");

  Poll({kPlus});
  EXPECT_EQ(Idle(), "b") << "the cursor starts at the first animation";
  EXPECT_EQ(display->GetCurrentAnimation(), nullptr) << "the current one is stopped";
  EXPECT_EQ(current->playing, 0);
  Poll({kPlus});
  Poll({kPlus});
  EXPECT_EQ(Idle(), "b") << "holding steps once";
  Poll({});
  Press(kPlus);
  EXPECT_EQ(Idle(), "c");
  Press(kPlus);
  EXPECT_EQ(Idle(), "d");
  Press(kPlus);
  Press(kPlus);
  EXPECT_EQ(Idle(), "d") << "none past the last";
  Press(kMinus);
  EXPECT_EQ(Idle(), "d") << "back from the end to the last";
  Press(kMinus);
  Press(kMinus);
  Press(kMinus);
  Press(kMinus);
  EXPECT_EQ(Idle(), "a") << "and not before the first";

  cDMDAnimation* idle = display->GetIdleAnimation();
  idle->time = 2.0f;
  Press(kMultiply);
  EXPECT_EQ(idle->time, 0.0f) << "the idle page starts again";
  EXPECT_EQ(idle->playing, 1);
  EXPECT_EQ(events.Take(), (Names{"dmd_d"})) << "only the stopped current animation's callback";

  const std::string text = log.Take();
  auto count = [&text](const char* id) { return LogCapture::Count(text, cXDebug::BuildLine(LOG_ERROR, "cDMD", id)); };
  EXPECT_EQ(count("b"), 2u) << "on the way up and down\n" << text;
  EXPECT_EQ(count("d"), 2u);
  EXPECT_EQ(count("a"), 2u) << "shown, then restarted";
}

TEST(DisplayUpdate, HandsTheDebugKeysOverOnlyWithTheSwitch) {
  GetMainThread();
  for (bool withSwitch : {false, true}) {
    cXKernel own;
    if (withSwitch) own.AddArgument("-debug");
    cDMD display(&own, nullptr);
    const size_t before = XThreadTask::MainQueue().GetCount();
    std::thread physics([&display] { display.Update(0.1f); });
    physics.join();
    EXPECT_EQ(XThreadTask::MainQueue().GetCount() - before, withSwitch ? 2u : 1u);
    XThreadTask::RunQueued(true);
  }
}

class ModelBatches : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    kernel->m_manObject = new cManObject();
    MakeDisplay(DMD_MODE_LCD);
  }
  void TearDown() override {
    display.reset();
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    DisplayTest::TearDown();
  }
};

TEST_F(ModelBatches, TheLastReferenceTakesTheBatcherAlong) {
  cObjectEntry* model = kernel->m_manObject->Create("spinner", MANAGER_DYNAMIC);
  model->RefAdd();
  model->RefAdd();  // two animations use it
  auto batch = std::make_unique<cObjectOptimization>(-1);
  cObjectOptimization* raw = batch.get();
  display->StoreModelBatch(model, std::move(batch));
  EXPECT_EQ(display->FindModelBatch(model), raw);

  display->ReleaseModel(model);
  EXPECT_EQ(model->GetRefCount(), 1);
  EXPECT_EQ(display->FindModelBatch(model), raw) << "still used: the batcher stays";
  EXPECT_FALSE(model->IsMarkedForClearUp());
  display->ReleaseModel(model);
  EXPECT_EQ(display->FindModelBatch(model), nullptr);
  EXPECT_TRUE(model->IsMarkedForClearUp());

  cObjectEntry* plain = kernel->m_manObject->Create("plain", MANAGER_STATIC);
  plain->RefAdd();
  display->ReleaseModel(plain);
  EXPECT_EQ(plain->GetRefCount(), 1) << "a model without a batcher is left alone";
  plain->RefSub();
}

TEST_F(ModelBatches, AnAnimationReleasesItsModelWhenDestroyed) {
  cObjectEntry* model = kernel->m_manObject->Create("spinner", MANAGER_DYNAMIC);
  model->RefAdd();
  display->StoreModelBatch(model, std::make_unique<cObjectOptimization>(-1));
  cDMDAnimation* a = Add("a");
  a->model = model;
  display.reset();
  EXPECT_EQ(model->GetRefCount(), 0);
  EXPECT_TRUE(model->IsMarkedForClearUp());
}

TEST_F(ModelBatches, AnAnimationOfAModelLoadedBeforeGivesBackOnlyItsOwnReference) {
  cObjectEntry* model = kernel->m_manObject->Create("table_model", MANAGER_STATIC);
  model->RefAdd();  // the table's
  cDMDAnimation* a = Add("a");
  a->model = model;
  model->RefAdd();  // the animation's, taken when it found the model
  display.reset();
  EXPECT_EQ(model->GetRefCount(), 1) << "the table's reference stays";
  EXPECT_FALSE(model->IsMarkedForClearUp());
  model->RefSub();

  // Collected under a live animation: nothing is touched at its end.
  MakeDisplay(DMD_MODE_LCD);
  cObjectEntry* gone = kernel->m_manObject->Create("gone", MANAGER_STATIC);
  Add("b")->model = gone;
  kernel->m_manObject->ClearUp(gone);
  kernel->m_manObject->GC();
  display.reset();
}

TEST_F(ModelBatches, AModelWithoutSkeletonNeverEndsUntilTheManagerLetsItGo) {
  cObjectEntry* model = kernel->m_manObject->Create("spinner", MANAGER_STATIC);
  cDMDAnimation* a = Add("a", 0, "", 0, 10, 0.1f);
  a->model = model;
  model->RefAdd();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a->Update(0.1f, DMD_UPDATE_CURRENT), 0u) << "the model path";
  EXPECT_EQ(a->time, 0.0f);
  a->WaitModelJobs();
  kernel->m_manObject->ClearUp(model);
  model->RefSub();
  kernel->m_manObject->GC();
  EXPECT_EQ(a->Update(0.1f, DMD_UPDATE_CURRENT), static_cast<uint32_t>(DMD_EVENT_ENDED))
      << "collected: the text-copy path, which ends after 0.1 s";
  a->model = nullptr;
}

TEST_F(DisplayTest, EventsGoToTheTableScript) {
  cFileMan_MemData::RegisterCopy(
      "dmdevents_events.xml",
      "<events><standard>"
      "<event id=\"dmd_a\"><do type=\"variable\"><add id=\"stopped\" value=\"1\"/></do></event>"
      "<event id=\"dmd_a_dmdskip\"><do type=\"variable\"><add id=\"skipped\" value=\"1\"/></do></event>"
      "</standard></events>");
  XMLEventBase script(kernel, "dmdevents");
  display = std::make_unique<cDMD>(kernel, &script);
  cDMDAnimation* a = Add("a");
  a->skipable = 1;
  display->PlayAnimation("a");
  display->SkipAnimation();
  EXPECT_EQ(kernel->m_variableTable->Get("skipped")->GetInt(), 1);
  EXPECT_EQ(kernel->m_variableTable->Get("stopped")->GetInt(), 1);
  display.reset();
  cFileMan_MemData::Unregister("dmdevents_events.xml");
}

// Script events run under the script lock and call back into the display,
// as the script's display command does; the script thread asks for
// animations holding that lock while the main thread redraws.
TEST_F(DisplayTest, ScriptThreadAndRedrawsDoNotDeadlock) {
  cFileMan_MemData::RegisterCopy(
      "dmdthreads_events.xml",
      "<events><standard>"
      "<event id=\"dmd_a\"><do type=\"variable\"><add id=\"ended_a\" value=\"1\"/></do></event>"
      "<event id=\"dmd_b\"><do type=\"variable\"><add id=\"ended_b\" value=\"1\"/></do></event>"
      "</standard></events>");
  XMLEventBase script(kernel, "dmdthreads");
  display = std::make_unique<cDMD>(kernel, &script);
  for (const char* name : {"a", "b"}) {
    cDMDAnimation* animation = Add(name, 0, "", 0, 10, 0.1f);
    animation->skipable = 1;
  }
  display->SetEventSink([this, &script](const std::string& name) {
    cXScopedLock lock(script.getLock());
    script.callEvent(name.c_str(), nullptr, nullptr);
    display->PlayAnimation(name == "dmd_a" ? "b" : "a");
  });

  std::atomic<bool> done{false};
  std::thread scripted([this, &script, &done] {
    for (int i = 0; i < 400; ++i) {
      cXScopedLock lock(script.getLock());
      display->PlayAnimation(i % 2 == 0 ? "a" : "b");
      display->SetTextAndNumber("time", i);
      if (i % 5 == 0) display->SkipAnimation();
    }
    done = true;
  });
  std::thread physics([this, &done] {
    while (!done) {
      display->Update(0.05f);
      std::this_thread::yield();
    }
  });
  while (!done) {
    display->Update(0.05f);
    XThreadTask::RunQueued(true);
  }
  scripted.join();
  physics.join();
  // Left alone, the two animations chain into each other through their callbacks.
  for (int i = 0; i < 100; ++i) display->Update(0.05f);
  XThreadTask::RunQueued(true);
  const int32_t ended =
      kernel->m_variableTable->Get("ended_a")->GetInt() + kernel->m_variableTable->Get("ended_b")->GetInt();
  EXPECT_GT(ended, 10) << "callbacks ran and chained";
  display.reset();
  cFileMan_MemData::Unregister("dmdthreads_events.xml");
}

}  // namespace

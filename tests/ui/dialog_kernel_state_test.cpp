// The framework's state belongs to its kernel: a kernel made after the
// first one has gone starts with none of the first one's frame, queues,
// callbacks, effects, settings or settings store.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "ui/dialog_callbacks.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_frame.h"
#include "ui/settings/dialog_settings_store.h"

namespace zqv {
namespace {

class DialogKernelStateTest : public DialogFixture {
 protected:
  void TearDown() override {
    if (m_kernel == nullptr) DialogFixture::SetUp();
    DialogFixture::TearDown();
  }
  // Deletes the fixture's kernel and leaves the framework's state as it is;
  // the next GetKernel makes a new one.
  void DeleteKernel() {
    DeleteComponents();
    delete m_kernel;
    m_kernel = nullptr;
  }
};

TEST_F(DialogKernelStateTest, TheNextKernelStartsWithAnEmptyFrameAndQueues) {
  DialogsPaused() = true;
  DialogMessageQueue().push_back("first kernel's message");
  DialogEventQueue().push_back({"first kernel's event", nullptr});
  PostUpdateCallbacks().push_back([] {});
  RegisterDialogCallback("firstKernel", [] {});
  DeleteKernel();
  EXPECT_FALSE(DialogsPaused());
  EXPECT_TRUE(DialogMessageQueue().empty()) << "a queued message reached the next kernel";
  EXPECT_TRUE(DialogEventQueue().empty());
  EXPECT_TRUE(PostUpdateCallbacks().empty());
  EXPECT_FALSE(RunDialogCallback("firstKernel"));
}

TEST_F(DialogKernelStateTest, TheNextKernelStartsWithoutTheFirstOnesEffects) {
  cDialog* control = new cDialog("fading");
  ASSERT_NE(DialogEffects().AddVisible(control, false, false), nullptr);
  ASSERT_EQ(DialogEffects().GetEffectCount(), 1u);
  DeleteKernel();
  EXPECT_EQ(DialogEffects().GetEffectCount(), 0u) << "a fade of the first kernel runs in the next";
  EXPECT_FALSE(DialogEffects().Has(control, "visible"));
  delete control;
}

TEST_F(DialogKernelStateTest, TheNextKernelStartsWithDefaultSettingsAndAnEmptyStore) {
  GetDialogFrameworkSettings().newStyle = true;
  GetDialogFrameworkSettings().alphaType = 3;
  DialogSettingsStore().AddFloatExtension("firstKernelVolume", 0.5f, true);
  ASSERT_NE(GetDialogFrameworkSettings().store, nullptr);
  DeleteKernel();
  EXPECT_FALSE(GetDialogFrameworkSettings().newStyle);
  EXPECT_EQ(GetDialogFrameworkSettings().alphaType, 1);
  EXPECT_EQ(GetDialogFrameworkSettings().store, nullptr) << "the next kernel points at the first one's store";
  EXPECT_FALSE(DialogSettingsStore().HasExtension("firstKernelVolume"));
}

}  // namespace
}  // namespace zqv

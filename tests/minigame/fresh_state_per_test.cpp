// Every minigame test runs with the save folder in a fresh temporary folder
// of its own (the game object and the front end save as they go, the garage
// in every frame). The selected mode (the kernel's, process-wide) is put
// back as the test found it, so that a test's mode never decides the next
// one's cars. The main thread's record is made before the first test, on
// the main thread, as the game's main() makes it: made on first use, it
// would otherwise belong to whichever thread first asked (a loader test's
// pool worker), and a later test's steps for the main thread would wait for
// ever.
#include <gtest/gtest.h>

#include "kernel/thread.h"
#include "minigame/state/ant_menu.h"
#include "support/save_folder_per_test.h"

namespace {

class FreshStatePerTest : public zqv::testsupport::SaveFolderPerTest {
 public:
  void OnTestStart(const ::testing::TestInfo& test) override {
    SaveFolderPerTest::OnTestStart(test);
    mode = zqv::modeSettings();
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    zqv::modeSettings() = mode;
    SaveFolderPerTest::OnTestEnd(test);
  }

 private:
  zqv::MinigameModeSettings mode;
};

// gtest owns the listener once appended.
const bool kFreshStatePerTest = [] {
  zqv::GetMainThread();
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
  return true;
}();

}  // namespace

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace zqv;

namespace {

TEST(Platform, ExecutablePathNamesThisTest) {
  std::string path = platform::GetExecutablePath();
  EXPECT_NE(path.find("test_platform"), std::string::npos) << path;
}

TEST(Platform, ThreadIdsDifferBetweenThreads) {
  uint32_t mine = platform::GetCurrentThreadId();
  uint32_t other = 0;
  std::thread t([&] { other = platform::GetCurrentThreadId(); });
  t.join();
  EXPECT_NE(mine, 0u);
  EXPECT_NE(mine, other);
}

TEST(Platform, MonotonicClockAdvances) {
  uint64_t a = platform::MonotonicMicroseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GE(platform::MonotonicMicroseconds() - a, 2000u);
}

TEST(Platform, MessageBoxAnswersFromSettingWithoutWaiting) {
  using platform::MessageBoxButtons;
  using platform::MessageBoxResult;
  unsetenv("ZQV_MESSAGEBOX_ANSWER");
  platform::ClearMessageBoxAnswer();
  EXPECT_EQ(platform::ShowMessageBox("t", "c", MessageBoxButtons::OkCancel, MessageBoxResult::Ok),
            MessageBoxResult::Ok);

  setenv("ZQV_MESSAGEBOX_ANSWER", "cancel", 1);
  EXPECT_EQ(platform::ShowMessageBox("t", "c", MessageBoxButtons::OkCancel, MessageBoxResult::Ok),
            MessageBoxResult::Cancel);
  // A setting naming a button the box lacks falls back to the unattended answer.
  EXPECT_EQ(platform::ShowMessageBox("t", "c", MessageBoxButtons::Ok, MessageBoxResult::Ok), MessageBoxResult::Ok);
  unsetenv("ZQV_MESSAGEBOX_ANSWER");

  platform::SetMessageBoxAnswer(MessageBoxResult::TryAgain);
  EXPECT_EQ(platform::ShowMessageBox("t", "c", MessageBoxButtons::CancelTryContinue, MessageBoxResult::Continue),
            MessageBoxResult::TryAgain);
  platform::ClearMessageBoxAnswer();
}

}  // namespace

#include "kernel/debug.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernel.h"

using namespace zqv;

namespace {

struct LineCase {
  LogLevel level;
  const char* tag;
  const char* text;
  const char* expected;
};

TEST(DebugLog, LineFormat) {
  const LineCase cases[] = {
      {LOG_FATAL, "cXKernel", "boom", "[  FATAL][            cXKernel]boom\n"},
      {LOG_ERROR, "t", "e", "[  ERROR][                   t]e\n"},
      {LOG_WARNING, "cManSound", "w", "[WARNING][           cManSound]w\n"},
      {LOG_INFO, "cXKernel", "GIT ID     : x", "[   INFO][            cXKernel]GIT ID     : x\n"},
      {LOG_TRACE, "abc", "", "[  TRACE][                 abc]\n"},
      // exactly 20 characters: no fill; longer: printed whole
      {LOG_INFO, "ABCDEFGHIJKLMNOPQRST", "x", "[   INFO][ABCDEFGHIJKLMNOPQRST]x\n"},
      {LOG_INFO, "ABCDEFGHIJKLMNOPQRSTUVWXY", "x", "[   INFO][ABCDEFGHIJKLMNOPQRSTUVWXY]x\n"},
      {LOG_INFO, nullptr, "no tag", "[   INFO]no tag\n"},
      {LOG_INFO, "tag", nullptr, "[   INFO][                 tag]\n"},
      {LOG_NONE, "tag", "none", "[                 tag]none\n"},
      {static_cast<LogLevel>(9), nullptr, nullptr, "\n"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(cXDebug::BuildLine(c.level, c.tag, c.text), c.expected) << "tag " << (c.tag ? c.tag : "(null)");
  }
}

TEST(DebugLog, Colours) {
  EXPECT_EQ(cXDebug::ColourOf(LOG_FATAL), 12);
  EXPECT_EQ(cXDebug::ColourOf(LOG_ERROR), 12);
  EXPECT_EQ(cXDebug::ColourOf(LOG_WARNING), 14);
  EXPECT_EQ(cXDebug::ColourOf(LOG_INFO), 7);
  EXPECT_EQ(cXDebug::ColourOf(LOG_TRACE), 7);
}

std::string CaptureLog(int32_t level, cXKernel* kernel = nullptr) {
  cXDebug debug(kernel);
  debug.SetLogLevel(level);
  testing::internal::CaptureStdout();
  debug.Log(LOG_FATAL, "T", "fatal");
  debug.Log(LOG_ERROR, "T", "error");
  debug.Log(LOG_WARNING, "T", "warning");
  debug.Log(LOG_INFO, "T", "info");
  debug.Log(LOG_TRACE, "T", "trace");
  cXDebug::WaitLogWritten();
  return testing::internal::GetCapturedStdout();
}

TEST(DebugLog, LevelFiltering) {
  EXPECT_EQ(CaptureLog(LOG_NONE), "");
  EXPECT_EQ(CaptureLog(LOG_FATAL), "[  FATAL][                   T]fatal\n");
  std::string all = CaptureLog(LOG_TRACE);
  EXPECT_EQ(all,
            "[  FATAL][                   T]fatal\n"
            "[  ERROR][                   T]error\n"
            "[WARNING][                   T]warning\n"
            "[   INFO][                   T]info\n"
            "[  TRACE][                   T]trace\n");
}

TEST(DebugLog, LinesKeepTheirOrderWhileTheWaiterHelpsPrint) {
  cXDebug debug(nullptr);
  testing::internal::CaptureStdout();
  std::string expected;
  for (int i = 0; i < 400; ++i) {
    std::string text = std::to_string(i);
    debug.Log(LOG_FATAL, nullptr, text.c_str());
    expected += "[  FATAL]" + text + "\n";
    if (i % 50 == 0) cXDebug::WaitLogWritten();
  }
  cXDebug::WaitLogWritten();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(DebugLog, DefaultLevelIsFatal) {
  cXDebug debug(nullptr);
  EXPECT_EQ(debug.GetLogLevel(), LOG_FATAL);
  EXPECT_EQ(debug.profiles.size(), 14u);
  EXPECT_EQ(debug.profiles.front(), "iphone3gs");
  EXPECT_EQ(debug.profiles.back(), "21:9");
}

TEST(DebugLog, LongTextPrintedWhole) {
  std::string big(100000, 'x');
  std::string text = StringFormat("<%s>", big.c_str());
  ASSERT_EQ(text.size(), big.size() + 2);
  cXDebug debug(nullptr);
  testing::internal::CaptureStdout();
  debug.Log(LOG_FATAL, "T", text.c_str());
  cXDebug::WaitLogWritten();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[  FATAL][                   T]" + text + "\n");
}

TEST(DebugLog, FilterSwitchKeepsOnlyOneTag) {
  cXKernel kernel;
  kernel.RegisterSwitch("dfilter");
  const char* argv[] = {"game", "-dfilter", "cManSound"};
  // Filter the command line the way Init does, without the rest of start-up.
  kernel.SetConfig(0, nullptr, nullptr, nullptr);
  kernel.Init(3, argv);
  cXDebug debug(&kernel);
  testing::internal::CaptureStdout();
  debug.Log(LOG_FATAL, "cManSound", "kept");
  debug.Log(LOG_FATAL, "cManSoundX", "dropped");
  debug.Log(LOG_FATAL, nullptr, "dropped");
  debug.AddDebugText("cDMD", "dropped");
  debug.AddDebugText("cManSound", "overlay");
  cXDebug::WaitLogWritten();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[  FATAL][           cManSound]kept\n");
  auto lines = debug.TakeDebugText();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front(), "overlay");
}

TEST(DebugLog, HiddenLinesStillReachTheConsoleHook) {
  static std::string seen;
  seen.clear();
  cXDebug::SetConsoleHook([](cXConsole*, const char* text) {
    seen += text;
    seen += ";";
  });
  cXDebug debug(nullptr);
  debug.SetConsole(reinterpret_cast<cXConsole*>(&debug));
  testing::internal::CaptureStdout();
  debug.Log(LOG_INFO, "T", "hidden");
  cXDebug::WaitLogWritten();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(seen, "hidden;");
  cXDebug::SetConsoleHook(nullptr);
}

TEST(DebugLog, HiddenLinesStillReachTheDebugServer) {
  static std::string seen;
  seen.clear();
  cXDebug::SetDebugServerHook(
      [](cWebDebugServer*, LogLevel level, const char* text) { seen += std::to_string(level) + text + ";"; });
  cXDebug debug(nullptr);
  debug.Log(LOG_INFO, "T", "before");
  debug.SetDebugServer(reinterpret_cast<cWebDebugServer*>(&debug));
  testing::internal::CaptureStdout();
  debug.Log(LOG_INFO, "T", "hidden");
  debug.SetDebugServer(nullptr);
  debug.Log(LOG_INFO, "T", "after");
  cXDebug::WaitLogWritten();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(seen, "4hidden;");
  cXDebug::SetDebugServerHook(nullptr);
}

TEST(DebugLog, MemoryAccounting) {
  cXDebug debug(nullptr);
  debug.AddMemory(100, "");
  debug.AddMemory(50, "tex");
  EXPECT_EQ(debug.GetMemoryTotal(), 150u);
  debug.RemoveMemory(30, "never added");
  EXPECT_EQ(debug.GetMemoryTotal(), 150u);
  debug.RemoveMemory(50, "tex");
  EXPECT_EQ(debug.GetMemoryTotal(), 100u);
  EXPECT_EQ(debug.GetMemory("tex"), 0);
  EXPECT_TRUE(debug.GetMemoryByName().empty()) << "a read adds no entry";
  debug.RemoveMemory(100, "");
  EXPECT_EQ(debug.GetMemoryTotal(), 0u);
}

TEST(StringFormat, GrowsToFitAndFormatsExactly) {
  EXPECT_EQ(StringFormat("Name : %s", "abc"), "Name : abc");
  EXPECT_EQ(StringFormat("%d-%d", 1, 2), "1-2");
  // A result of exactly the first buffer size (2 x 2 + 50 = 54) needs one retry.
  std::string fiftyFour(54, 'a');
  EXPECT_EQ(StringFormat("%s", fiftyFour.c_str()), fiftyFour);
  std::string fiftyThree(53, 'b');
  EXPECT_EQ(StringFormat("%s", fiftyThree.c_str()), fiftyThree);
  EXPECT_EQ(StringFormat("%s", ""), "");
}

}  // namespace

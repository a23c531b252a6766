#include "kernel/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/debug.h"

using namespace zqv;

namespace {

std::vector<std::string> Filter(const std::vector<std::string>& registered, const std::vector<const char*>& argv) {
  cXKernel kernel;
  for (const auto& s : registered) kernel.RegisterSwitch(s);
  kernel.Init(static_cast<int>(argv.size()), argv.data());
  std::vector<std::string> kept;
  for (int32_t i = 0; i < kernel.GetArgumentCount(); ++i) kept.push_back(kernel.GetArgument(static_cast<uint32_t>(i)));
  return kept;
}

TEST(KernelCommandLine, FilterKeepsPlainArgumentsAndRegisteredSwitches) {
  const std::vector<std::string> app = {
      "vr", "rotate", "safemode", "skipmenu", "skipmenu_gamemode", "skipmenu_player", "editor"};
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {{"game"}, {"game"}},
      {{"game", "-editor"}, {"game", "-editor"}},
      {{"game", "-cheat"}, {"game"}},
      {{"game", "-rotate", "left"}, {"game", "-rotate", "left"}},
      {{"game", "-vr", "seat", "-nolog"}, {"game", "-vr", "seat"}},
      {{"game", "-", "x"}, {"game", "x"}},
      {{"game", "-Rotate", "left"}, {"game", "left"}},  // case-sensitive
      {{"game", "-skipmenu", "-safemode"}, {"game", "-skipmenu", "-safemode"}},
      {{"game", "-rotate", "-5"}, {"game", "-rotate"}},  // a value beginning with '-' is a switch
      {{"game", "-vrx"}, {"game"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Filter(app, c.argv), c.kept) << "argv[1] = " << (c.argv.size() > 1 ? c.argv[1] : "");
  }
  // "editor" survives only when registered.
  EXPECT_EQ(Filter({"editor"}, {"game", "-editor"}), (std::vector<std::string>{"game", "-editor"}));
}

TEST(KernelCommandLine, SwitchValues) {
  cXKernel kernel;
  kernel.RegisterSwitch("rotate");
  kernel.RegisterSwitch("vr");
  kernel.RegisterSwitch("safemode");
  const char* argv[] = {"game", "-rotate", "left", "-vr", "-safemode", "-rotate", "right", "-rotate"};
  kernel.Init(8, argv);
  EXPECT_TRUE(kernel.HasSwitch("rotate"));
  EXPECT_TRUE(kernel.HasSwitch("vr"));
  EXPECT_FALSE(kernel.HasSwitch("rot"));
  EXPECT_FALSE(kernel.HasSwitch(nullptr));
  EXPECT_EQ(kernel.GetSwitchValue("rotate"), "right") << "a later value overrides; a last one without value keeps it";
  EXPECT_EQ(kernel.GetSwitchValue("vr"), "") << "next argument begins with '-'";
  EXPECT_EQ(kernel.GetSwitchValue("safemode"), "") << "'-rotate' is not a value";
  EXPECT_EQ(kernel.GetSwitchValue(nullptr), "");
  EXPECT_EQ(kernel.GetArgument(100), "");
}

// Records the order in which components are made and deleted.
std::vector<std::string> g_events;
std::atomic<bool> g_soundStepRunning{false};
std::atomic<int> g_soundSteps{0};
std::atomic<int> g_achievementSteps{0};

template <uint32_t Flag>
sKernelComponentFactory Recording() {
  sKernelComponentFactory f;
  f.create = [](cXKernel*) { g_events.push_back("+" + std::to_string(Flag)); };
  f.destroy = [](cXKernel*) { g_events.push_back("-" + std::to_string(Flag)); };
  return f;
}

template <uint32_t... Flags>
void RegisterAll(cXKernel& kernel) {
  (kernel.SetComponentFactory(static_cast<CXKERNEL_FLAG>(Flags), Recording<Flags>()), ...);
}

void RegisterEverything(cXKernel& kernel) {
  RegisterAll<0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000,
              0x10000, 0x80000, 0x100000, 0x200000>(kernel);
}

// The application's object, which the kernel deletes after its components.
struct sRecordingApplication : iKernelApplication {
  ~sRecordingApplication() override { g_events.push_back("application"); }
};
// An area's part, deleted with the application's object.
struct sRecordingPart : iKernelApplicationPart {
  ~sRecordingPart() override { g_events.push_back("part"); }
  int32_t value = 0;
};

TEST(Kernel, CreatesAndDeletesComponentsInTheirOrder) {
  g_events.clear();
  auto* kernel = new cXKernel();
  RegisterEverything(*kernel);
  kernel->SetApplication(std::make_unique<sRecordingApplication>());
  kernel->GetApplicationPart<sRecordingPart>().value = 7;
  EXPECT_EQ(kernel->GetApplicationPart<sRecordingPart>().value, 7) << "one part per type, kept";
  kernel->Hooks().deleteTopDialogs = [] { g_events.push_back("dialogs"); };
  kernel->Hooks().unregisterMemoryFiles = [] { g_events.push_back("memfiles"); };
  // Every flag but the camera feed: it stays absent.
  kernel->SetConfig(0x3FFFFE & ~0x80000u, nullptr, nullptr, nullptr);
  const char* argv[] = {"game"};
  kernel->Init(1, argv);
  EXPECT_NE(kernel->GetDebug(), nullptr);
  const std::vector<std::string> created = {"+2097152", "+2",    "+4",    "+8",     "+1048576", "+16",
                                            "+32",      "+64",   "+128",  "+256",   "+512",     "+1024",
                                            "+2048",    "+4096", "+8192", "+16384", "+32768",   "+65536"};
  EXPECT_EQ(g_events, created);
  g_events.clear();
  delete kernel;
  const std::vector<std::string> deleted = {"-524288", "-2097152", "-64",         "-512",  "-1024",   "dialogs",
                                            "-8192",   "-16384",   "-65536",      "-128",  "-256",    "-16",
                                            "-32768",  "-1048576", "-8",          "-2048", "-32",     "-4",
                                            "-2",      "-4096",    "application", "part",  "memfiles"};
  EXPECT_EQ(g_events, deleted);
}

TEST(Kernel, LogLevelSwitchesApplyInOrder) {
  struct Case {
    std::vector<const char*> argv;
    int32_t level;
  };
  const Case cases[] = {
      {{"game"}, LOG_FATAL},
      {{"game", "-nolog"}, LOG_NONE},
      {{"game", "-v"}, LOG_ERROR},
      {{"game", "-vv"}, LOG_WARNING},
      {{"game", "-d"}, LOG_INFO},
      {{"game", "-vvv", "-nolog"}, LOG_INFO},  // the later test wins, not the later argument
  };
  for (const Case& c : cases) {
    cXKernel kernel;
    for (const char* s : {"nolog", "v", "vv", "vvv", "d"}) kernel.RegisterSwitch(s);
    kernel.SetConfig(CXKERNEL_FLAG_DEBUG, nullptr, nullptr, nullptr);
    testing::internal::CaptureStdout();
    kernel.Init(static_cast<int>(c.argv.size()), c.argv.data());
    cXDebug::WaitLogWritten();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(kernel.GetDebug(), nullptr);
    EXPECT_EQ(kernel.GetDebug()->GetLogLevel(), c.level);
    EXPECT_EQ(out.find("GIT ID     : ") != std::string::npos, c.level >= LOG_INFO) << out;
  }
}

TEST(Kernel, MediaDirIsTakenFromTheExecutableFolder) {
  cXKernel kernel;
  const char* argv[] = {"game"};
  testing::internal::CaptureStdout();
  kernel.Init(1, argv);
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(GetMediaDir().empty());
  EXPECT_EQ(GetMediaDir().back(), '/');
  EXPECT_EQ(printed, GetMediaDir() + "\n");
}

TEST(Kernel, PeriodicJobsRunAndShutdownWaitsForThem) {
  g_soundSteps = 0;
  g_achievementSteps = 0;
  auto* kernel = new cXKernel();
  sKernelComponentFactory sound;
  sound.periodic = [](cXKernel*) {
    g_soundStepRunning = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ++g_soundSteps;
    g_soundStepRunning = false;
  };
  sound.destroy = [](cXKernel*) { EXPECT_FALSE(g_soundStepRunning.load()) << "sound deleted under a running job"; };
  kernel->SetComponentFactory(CXKERNEL_FLAG_SOUND, sound);
  sKernelComponentFactory achievements;
  achievements.periodic = [](cXKernel*) { ++g_achievementSteps; };
  kernel->SetComponentFactory(CXKERNEL_FLAG_ACHIEVEMENTS, achievements);
  kernel->Hooks().frameTime = [](cXKernel*) { return 0.02; };
  static int frames = 0;
  frames = 0;
  kernel->SetConfig(
      CXKERNEL_FLAG_SOUND | CXKERNEL_FLAG_ACHIEVEMENTS, nullptr, [](cXKernel*) { return ++frames < 100; }, nullptr);
  const char* argv[] = {"game"};
  kernel->Init(1, argv);
  // Three quick frames: the sound job is posted on the first and is still busy
  // on the next two, so it is not posted again.
  EXPECT_TRUE(kernel->Update());
  EXPECT_TRUE(kernel->Update());
  EXPECT_TRUE(kernel->Update());
  // The last frame's job must be finished before the components go.
  delete kernel;
  EXPECT_EQ(g_soundSteps.load(), 1);
  // The kernel's periods start with it: 0.06 s is short of the achievements' second.
  EXPECT_EQ(g_achievementSteps.load(), 0);
}

TEST(Kernel, AKernelsPeriodsStartWithIt) {
  g_achievementSteps = 0;
  // Each kernel runs one frame of 0.6 s: together past the achievements'
  // second, each on its own short of it.
  for (int32_t round = 0; round < 2; ++round) {
    auto* kernel = new cXKernel();
    sKernelComponentFactory achievements;
    achievements.periodic = [](cXKernel*) { ++g_achievementSteps; };
    kernel->SetComponentFactory(CXKERNEL_FLAG_ACHIEVEMENTS, achievements);
    kernel->Hooks().frameTime = [](cXKernel*) { return 0.6; };
    kernel->Update();
    delete kernel;
    EXPECT_EQ(g_achievementSteps.load(), 0) << "kernel " << round + 1;
  }
}

TEST(Kernel, RunCallsTheCallbacksThenDeletesTheKernel) {
  static std::vector<std::string> calls;
  calls.clear();
  cXKernel* kernel = GetKernel();
  kernel->SetConfig(
      0,
      [](cXKernel*) {
        calls.push_back("start");
        return true;
      },
      [](cXKernel*) {
        calls.push_back("frame");
        return false;
      },
      [](cXKernel*) {
        calls.push_back("exit");
        return true;
      });
  const char* argv[] = {"game"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(kernel->Run(1, argv), 1);
  testing::internal::GetCapturedStdout();
  // No window component: no main loop, so no frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "exit"}));
  cXKernel* fresh = GetKernel();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetArgumentCount(), 0) << "a fresh kernel after Run, not the deleted one";
}

// A component whose destructor reaches the kernel (a display giving back
// its texture does) finds the dying kernel with its managers, not a second,
// empty kernel that nobody deletes.
TEST(Kernel, TeardownReachesTheDyingKernelAndMakesNoOther) {
  static cXKernel* seenInTeardown = nullptr;
  static cVariableTable* tableInTeardown = nullptr;
  seenInTeardown = nullptr;
  cXKernel* kernel = GetKernel();
  kernel->SetComponentFactory(CXKERNEL_FLAG_CLOCK, {[](cXKernel*) {},
                                                    [](cXKernel*) {
                                                      seenInTeardown = GetKernel();
                                                      tableInTeardown = seenInTeardown->m_variableTable;
                                                    },
                                                    nullptr});
  kernel->SetConfig(CXKERNEL_FLAG_CLOCK | CXKERNEL_FLAG_VARIABLE, nullptr, nullptr, nullptr);
  const char* argv[] = {"game", "first"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(kernel->Run(2, argv), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(seenInTeardown, kernel) << "the dying kernel, not a new one";
  EXPECT_NE(tableInTeardown, nullptr) << "its components not yet deleted (the clock goes first)";
  cXKernel* fresh = GetKernel();
  EXPECT_EQ(fresh->GetArgumentCount(), 0) << "the slot is empty after the destructor";
  EXPECT_EQ(fresh->m_variableTable, nullptr);
}

}  // namespace

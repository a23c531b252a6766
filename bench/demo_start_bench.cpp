// Menu to first playable frame: the game started as main() starts it, on
// the packed content, its main loop stepped here. Timed: from the menu's
// "fromMenu load_demo" to the loading screen (what a click on the table's
// button sends) to the end of the first frame the play screen runs after
// its Enter, cold (nothing loaded before). With ZQV_DEMO_START_BARE=1 a
// bare cRivovidTable::load of the demo table instead, on a worker while
// this thread runs its main-thread steps at once; with
// ZQV_DEMO_START_WARM=1 both in one run, the bare load first, and their
// ratio (the goal, cold menu over bare load, takes one run of each).
// Printed: the times, the share of the bare load spent in main-thread steps
// (GPU uploads, segment displays) that the loading thread waits on, and the
// menu's time split where the loading screen begins the fade to black the
// load asks for and where the load takes its answer and goes on.
// Run under xvfb-run from anywhere: it enters the folder that holds Content/.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "application.h"
#include "gfx/texture_manager.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/named_signal.h"
#include "kernel/thread_task.h"
#include "kernel/window.h"
#include "model/object_manager.h"
#include "table/table.h"
#include "table/table_load.h"

using namespace zqv;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct sResult {
  bool ran = false;
  bool reached = false;
  double bareLoad = 0.0;
  double bareMainThread = 0.0;  // of it, running the queued main-thread steps
  double bareFade = 0.0;        // when it asked for the fade to black
  double menuToPlay = 0.0;
  double fadeAsked = -1.0;     // since the message: the loading screen began the load's fade to black
  double fadeAnswered = -1.0;  // the load took the screen's answer and went on
  int32_t frames = 0;
};
sResult g_result;

// The bare load: the worker loads, this thread runs what it queues at once.
void TimeBareLoad(cXKernel* k) {
  auto table = std::make_unique<cRivovidTable>(k);
  std::atomic<bool> done{false};
  const auto start = Clock::now();
  std::thread worker([&] {
    table->load("demo");
    done = true;
  });
  cNamedSignal* fade = GetNamedSignal(kScreenToBlackSignal);
  while (!done) {
    const auto step = Clock::now();
    XThreadTask::RunQueued(true);
    g_result.bareMainThread += Since(step);
    if (fade->Get() == "start") {
      g_result.bareFade = Since(start);
      fade->Set("end");
    }
    std::this_thread::yield();
  }
  worker.join();
  const auto last = Clock::now();
  XThreadTask::RunQueued(true);
  g_result.bareMainThread += Since(last);
  g_result.bareLoad = Since(start);
  table.reset();
  k->m_manObject->GC();
  k->m_manTexture->GC();
}

void Run(cXKernel* k) {
  if (!k->m_window->IsReady() || k->m_eventControl == nullptr) return;
  g_result.ran = true;
  cXWindow* windows = k->m_window;
  auto frame = [&] {
    windows->PollEvents();
    return windows->Step() && windows->GetWindowCount() != 0;
  };
  auto current = [&] {
    iBaseEventEntry* entry = k->m_eventControl->GetCurrentEntry();
    return std::string(entry != nullptr ? entry->GetName() : "");
  };
  for (int32_t i = 0; i < 100 && current() != "menu"; ++i) frame();
  for (int32_t i = 0; i < 10; ++i) frame();

  // Cold by default: nothing loaded before, the menu's load compiles and
  // uploads everything itself, as a player's first start does.
  // ZQV_DEMO_START_WARM=1 runs the bare load first (the menu's load then
  // reuses its work); ZQV_DEMO_START_BARE=1 runs the bare load alone.
  const bool warm = std::getenv("ZQV_DEMO_START_WARM") != nullptr;
  const bool bareOnly = std::getenv("ZQV_DEMO_START_BARE") != nullptr;
  if (warm || bareOnly) TimeBareLoad(k);
  if (bareOnly) {
    g_result.reached = true;
    windows->GetWindow(0)->Close();
    for (int32_t i = 0; i < 10 && frame(); ++i) {
    }
    return;
  }

  // The loading screen runs the queued main-thread steps within its frame
  // budget (1/60 s a frame), so the load waits on frames here.
  const auto start = Clock::now();
  // The fade's ends are told by the signal itself, not at the frame ends
  // here: the screen holds "proccess" while it fades, and the load empties
  // the signal the moment it takes "end" and goes on with its uploads.
  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    cNamedSignal* signal = GetNamedSignal(kScreenToBlackSignal);
    while (!stop && !signal->WaitFor("proccess", std::chrono::milliseconds(50))) {
    }
    if (stop) return;
    g_result.fadeAsked = Since(start);
    while (!stop && !signal->WaitFor("", std::chrono::milliseconds(50))) {
    }
    if (!stop) g_result.fadeAnswered = Since(start);
  });
  k->m_eventControl->SendMessage("loading", "fromMenu load_demo");
  while (Since(start) < 600.0) {
    if (!frame()) break;
    ++g_result.frames;
    if (current() == "game") {
      g_result.reached = true;
      break;
    }
  }
  g_result.menuToPlay = Since(start);
  stop = true;
  watcher.join();
  // Back to the menu and out.
  windows->GetWindow(0)->Close();
  for (int32_t i = 0; i < 10 && frame(); ++i) {
  }
}

void PrintFadeSplit() {
  std::printf("  before the fade %.3f s, fade %.3f s, after it %.3f s\n", g_result.fadeAsked,
              g_result.fadeAnswered - g_result.fadeAsked, g_result.menuToPlay - g_result.fadeAnswered);
}

}  // namespace

int main() {
  if (chdir(ZQV_CONTENT_PARENT) != 0) {
    std::fprintf(stderr, "no content folder %s\n", ZQV_CONTENT_PARENT);
    return 1;
  }
  cXKernel* kernel = GetKernel();
  ConfigureApplication(kernel);
  kernel->Hooks().runMainLoop = &Run;
  const char* argv[] = {"rivovid"};
  kernel->Run(1, argv);
  if (!g_result.ran) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  if (!g_result.reached) {
    std::fprintf(stderr, "the play screen never ran\n");
    return 1;
  }
  if (g_result.menuToPlay <= 0.0) {
    std::printf("bare cRivovidTable::load of the demo table: %.3f s (main-thread steps %.3f s, %.0f%%)\n",
                g_result.bareLoad, g_result.bareMainThread, 100.0 * g_result.bareMainThread / g_result.bareLoad);
    std::printf("  asked for the fade at %.3f s\n", g_result.bareFade);
    return 0;
  }
  if (g_result.bareLoad <= 0.0) {
    std::printf("menu to first playable frame, cold: %.3f s over %d frames\n", g_result.menuToPlay, g_result.frames);
    PrintFadeSplit();
    return 0;
  }
  std::printf("bare cRivovidTable::load of the demo table: %.3f s (main-thread steps %.3f s, %.0f%%)\n",
              g_result.bareLoad, g_result.bareMainThread, 100.0 * g_result.bareMainThread / g_result.bareLoad);
  std::printf("  asked for the fade at %.3f s\n", g_result.bareFade);
  std::printf("menu to first playable frame: %.3f s over %d frames\n", g_result.menuToPlay, g_result.frames);
  PrintFadeSplit();
  std::printf("ratio %.2f (goal at most 1.5)\n", g_result.menuToPlay / g_result.bareLoad);
  return 0;
}

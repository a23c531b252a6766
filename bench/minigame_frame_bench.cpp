// The demo table's frame with its minigame running against the same table's
// frame in a plain game, in one run of the whole game on the packed content
// (run under xvfb-run; llvmpipe is the reference). The minigame is timed
// while the buggy drives (right arrow held, after the world's preparation
// and the count); the plain game right after its start. Printed: the mean
// frame of each, their ratio (goal at most 2.0), and the share of the
// minigame frame spent in the minigame's own frame (the play screen's
// "render[tank]" phase: the game object's update, that is its front end,
// systems and world drawing, and the cabinet's blur). Also printed: the
// process's CPU time a frame (every thread, the software rasterizer's
// among them), steadier than wall time on a loaded machine.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "game_driver.h"
#include "kernel/clock.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"
#include "table/table.h"

using namespace zqv;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kKeyRight = 262;
constexpr int32_t kKeyEscape = 256;
constexpr int32_t kTimedFrames = 300;

struct sResult : bench::sBenchRun {
  double minigameFrame = 0;  // seconds, mean
  double minigameOwn = 0;    // of it, the minigame's own frame
  double plainFrame = 0;
  double minigameCpu = 0;  // seconds of the process's CPU a frame
  double plainCpu = 0;
};
sResult g_result;

double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using Driver = bench::cGameDriver;

// The mean wall time of the frames, and of the named play-screen phase;
// the process's mean CPU time a frame.
double TimeFrames(Driver& d, double* phaseMean, const char* phase, double* cpuMean) {
  cXTimer* timer = phase != nullptr ? d.k->m_clock->GetTimer(phase) : nullptr;
  double phaseSum = 0;
  const double cpu = ProcessCpu();
  const auto start = Clock::now();
  for (int32_t i = 0; i < kTimedFrames; ++i) {
    if (timer != nullptr) timer->Age(0.0);  // a new sum for this frame
    if (!d.Frame()) break;
    if (timer != nullptr) phaseSum += timer->GetTime();
  }
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  *cpuMean = (ProcessCpu() - cpu) / kTimedFrames;
  if (phaseMean != nullptr) *phaseMean = phaseSum / kTimedFrames;
  return total / kTimedFrames;
}

void TimeMinigame(Driver& d) {
  if (!d.Until([&] { return d.Current() == "menu" && Driver::Shown("minigame_demo"); }, 300, "the menu") ||
      !d.Click("minigame_demo"))
    return;
  if (!d.Until([] { return currentGame() != nullptr && currentGame()->renderer != nullptr; }, 6000, "the minigame"))
    return;
  Kocsi3D* game = currentGame();
  if (!d.Until([&] { return game->renderer->readiness.load() == 7; }, 6000, "the world prepared") ||
      !d.Until([] { return Driver::Shown("pressstart_4"); }, 600, "the prompt"))
    return;
  d.keys = {kKeyRight};
  if (!d.Until([] { return currentScene() != nullptr && currentScene()->run.running; }, 3000, "the run")) return;
  d.Frames(30);  // under way
  g_result.minigameFrame = TimeFrames(d, &g_result.minigameOwn, "render[tank]", &g_result.minigameCpu);
  d.keys.clear();
  d.LeaveMinigame();
}

void TimePlainGame(Driver& d) {
  if (!d.Until([&] { return d.Current() == "menu" && Driver::Shown("table_demo"); }, 600, "the menu") ||
      !d.Click("table_demo"))
    return;
  if (!d.Until([&] { return d.Current() == "game" && Driver::Shown("ingame_menu"); }, 6000, "the table")) return;
  d.Frames(10);
  if (!d.Click("ingame_button_play") ||
      !d.Until([] { return Driver::Shown("ingame_play_menu"); }, 200, "the mode page") ||
      !d.Click("menu_ingame_play_save"))
    return;
  if (!d.Until([&] { return d.Game() != nullptr && d.Game()->table != nullptr && d.Game()->table->getInfo(9) != 0; },
               600, "a started game"))
    return;
  d.Frames(30);
  g_result.plainFrame = TimeFrames(d, nullptr, nullptr, &g_result.plainCpu);
  // Escape pauses; the pause page's exit leads back to the menu.
  d.keys = {kKeyEscape};
  d.Frames(2);
  d.keys.clear();
  if (!d.Until([] { return Driver::Shown("ingame_pause_menu"); }, 120, "the table's pause page") ||
      !d.Click("ingame_pause_exit"))
    return;
  d.Until([&] { return d.Current() == "menu"; }, 1200, "the menu after the table");
}

void Run(cXKernel* k) {
  if (!k->m_window->IsReady() || k->m_eventControl == nullptr || k->m_controll == nullptr) return;
  g_result.ran = true;
  Driver d(k);
  // The plain game first: a table left after its minigame is not yet
  // measured here.
  TimePlainGame(d);
  if (d.failed.empty()) TimeMinigame(d);
  g_result.failed = d.failed;
  d.Close();
}

}  // namespace

int main() {
  if (const int failed = bench::RunGameBench(&Run, g_result)) return failed;
  std::printf("table frame with the minigame driving: %.2f ms (the minigame's own frame %.2f ms, %.0f%%)\n",
              g_result.minigameFrame * 1e3, g_result.minigameOwn * 1e3,
              100.0 * g_result.minigameOwn / g_result.minigameFrame);
  std::printf("table frame in a plain game: %.2f ms\n", g_result.plainFrame * 1e3);
  std::printf("ratio %.2f (goal at most 2.0)\n", g_result.minigameFrame / g_result.plainFrame);
  std::printf("CPU time of the process a frame: %.2f ms with the minigame, %.2f ms plain, ratio %.2f\n",
              g_result.minigameCpu * 1e3, g_result.plainCpu * 1e3, g_result.minigameCpu / g_result.plainCpu);
  return 0;
}

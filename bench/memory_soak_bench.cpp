// Memory over a long session of the whole game on the packed content (run
// under xvfb-run): ten minutes of scripted play on the demo table (PLAY, the
// plunger whenever a ball waits in the lane, the flippers in turn, a new
// game after each result page), then ten minutes of its minigame (the
// prompt answered, the buggy driven with the right arrow, each level
// played again as it ends). The resident size (RSS) and the heap in use
// (malloc's own count) are sampled every ten seconds; printed: every
// sample, then per part its growth over the whole part and over its last
// five minutes (goal at most 1%).
//
// ZQV_SOAK_MINUTES sets each part's length (default 10). Each run saves into
// a temporary folder of its own, so the minigame's progress of one run is
// not the next one's start.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game_driver.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "table/table.h"

using namespace zqv;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kKeyEnter = 257;
constexpr int32_t kKeyRight = 262;
constexpr int32_t kKeyLeftShift = 340;
constexpr int32_t kKeyRightShift = 344;
constexpr double kSampleSeconds = 10.0;

struct sSample {
  double seconds = 0;  // since the part began
  double rssMb = 0;
  double heapMb = 0;
  int64_t frames = 0;
  std::string note;
};

double ResidentMb() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0.0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapInUseMb() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The game driver that samples the memory every ten seconds of a part.
class Driver : public bench::cGameDriver {
 public:
  explicit Driver(cXKernel* kernel) : cGameDriver(kernel) {
    afterFrame = [this] { Sample(); };
  }
  cRivovidTable* Table() const { return Game() != nullptr ? Game()->table.get() : nullptr; }

  // A new part of the session: its samples start at 0 s.
  void BeginPart(const char* name) {
    parts.push_back({name, {}});
    partStart = Clock::now();
    nextSample = 0.0;
    Sample();
  }
  double PartSeconds() const { return std::chrono::duration<double>(Clock::now() - partStart).count(); }
  void Note(const std::string& text) { note += (note.empty() ? "" : ", ") + text; }

  std::vector<std::pair<std::string, std::vector<sSample>>> parts;

 private:
  void Sample() {
    if (parts.empty()) return;
    const double seconds = PartSeconds();
    if (seconds < nextSample) return;
    nextSample += kSampleSeconds;
    parts.back().second.push_back({seconds, ResidentMb(), HeapInUseMb(), frames, note});
    const sSample& s = parts.back().second.back();
    std::printf("%-8s %6.0f s  RSS %8.2f MB  heap %8.2f MB  frame %8lld  %s\n", parts.back().first.c_str(), s.seconds,
                s.rssMb, s.heapMb, static_cast<long long>(s.frames), s.note.c_str());
    std::fflush(stdout);
    note.clear();
  }

  Clock::time_point partStart;
  double nextSample = 0.0;
  std::string note;
};

// One hand of keys over some frames: the plunger when a ball waits, the
// flippers in turn, a new game from the result page.
bool PlayTable(Driver& d, double seconds) {
  if (!d.Until([&] { return d.Current() == "menu" && Driver::Shown("table_demo"); }, 600, "the menu") ||
      !d.Click("table_demo") ||
      !d.Until([&] { return d.Current() == "game" && Driver::Shown("ingame_menu"); }, 6000, "the table")) {
    return false;
  }
  d.BeginPart("play");
  int32_t games = 0;
  while (d.PartSeconds() < seconds) {
    cRivovidTable* table = d.Table();
    if (table == nullptr) return false;
    if (Driver::Shown("result_menu")) {
      d.Frames(30);
      if (!d.Click("ingame_result_continue")) return false;
      continue;
    }
    if (table->getInfo(9) == 0 && Driver::Shown("ingame_button_play")) {
      if (!d.Click("ingame_button_play") || !d.Until([] { return Driver::Shown("ingame_play_menu"); }, 200, "modes") ||
          !d.Click("menu_ingame_play_save") || !d.Until([&] { return table->getInfo(9) != 0; }, 600, "a game")) {
        return false;
      }
      d.Note("game " + std::to_string(++games));
      continue;
    }
    if (d.Int("ballInLane") == 1) {
      d.keys = {kKeyEnter};
      d.Frames(12);
      d.keys.clear();
      d.Frames(20);
      continue;
    }
    d.keys = {kKeyLeftShift};
    d.Frames(6);
    d.keys = {kKeyRightShift};
    d.Frames(6);
    d.keys.clear();
    d.Frames(20);
  }
  d.keys.clear();
  // Out through the pause page to the menu.
  d.Frames(2);
  if (d.Table() != nullptr && d.Table()->getInfo(9) != 0) {
    d.keys = {256};
    d.Frames(2);
    d.keys.clear();
    if (!d.Until([] { return Driver::Shown("ingame_pause_menu"); }, 200, "the pause page") ||
        !d.Click("ingame_pause_exit")) {
      return false;
    }
  } else if (!d.Click("ingame_button_exit")) {
    return false;
  }
  return d.Until([&] { return d.Current() == "menu"; }, 1200, "the menu after the table");
}

// The buggy driven with the right arrow; the key let go now and then so
// each prompt sees a press.
bool PlayMinigame(Driver& d, double seconds) {
  if (!d.Until([&] { return d.Current() == "menu" && Driver::Shown("minigame_demo"); }, 600, "the menu") ||
      !d.Click("minigame_demo") ||
      !d.Until([] { return currentGame() != nullptr && currentGame()->renderer != nullptr; }, 6000, "the minigame")) {
    return false;
  }
  d.BeginPart("minigame");
  bool running = false;
  int32_t runs = 0;
  while (d.PartSeconds() < seconds) {
    const bool now = currentScene() != nullptr && currentScene()->run.running;
    if (now && !running) d.Note("run " + std::to_string(++runs));
    running = now;
    d.keys = {kKeyRight};
    d.Frames(60);
    d.keys.clear();
    d.Frames(2);
  }
  d.keys.clear();
  return d.LeaveMinigame();
}

void Report(const Driver& d) {
  for (const auto& [name, samples] : d.parts) {
    if (samples.size() < 2) continue;
    const sSample& first = samples.front();
    const sSample& last = samples.back();
    // The sample nearest to five minutes before the last.
    const sSample* fiveBefore = &first;
    for (const sSample& s : samples) {
      if (s.seconds <= last.seconds - 300.0) fiveBefore = &s;
    }
    auto growth = [](const sSample& from, const sSample& to, double sSample::*field) {
      return from.*field > 0 ? 100.0 * (to.*field - from.*field) / (from.*field) : 0.0;
    };
    std::printf(
        "%s: %.0f s, %lld frames; RSS %.1f -> %.1f MB (%+.2f%%), last %.0f s %+.2f%% (goal at most 1%%); "
        "heap %.1f -> %.1f MB, last %.0f s %+.2f%%\n",
        name.c_str(), last.seconds, static_cast<long long>(last.frames - first.frames), first.rssMb, last.rssMb,
        growth(first, last, &sSample::rssMb), last.seconds - fiveBefore->seconds,
        growth(*fiveBefore, last, &sSample::rssMb), first.heapMb, last.heapMb, last.seconds - fiveBefore->seconds,
        growth(*fiveBefore, last, &sSample::heapMb));
  }
}

bench::sBenchRun g_run;

// The table, then the minigame, each for ZQV_SOAK_MINUTES.
void Run(cXKernel* k) {
  if (!k->m_window->IsReady() || k->m_eventControl == nullptr || k->m_controll == nullptr) return;
  g_run.ran = true;
  const char* minutes = std::getenv("ZQV_SOAK_MINUTES");
  const double seconds = (minutes != nullptr ? std::atof(minutes) : 10.0) * 60.0;
  Driver d(k);
  if (PlayTable(d, seconds)) PlayMinigame(d, seconds);
  Report(d);
  g_run.failed = d.failed;
  d.Close();
}

}  // namespace

int main() { return bench::RunGameBench(&Run, g_run); }

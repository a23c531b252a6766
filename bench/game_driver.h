// The whole game driven by a bench as a player would: held keys as its
// input, one frame at a time, waits with a frame limit, clicks on shown
// controls; and the main that runs the game's loop with the bench as its
// body on the packed content.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "click_control.h"
#include "fresh_save_folder.h"
#include "held_keys.h"
#include "kernel/controll.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "play/pinball_table.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv::bench {

class cGameDriver {
 public:
  static constexpr int32_t kPixels = 1000;

  explicit cGameDriver(cXKernel* kernel) : k(kernel) {
    auto source = std::make_unique<cHeldKeys>(&keys, kPixels, kPixels);
    input = source.get();
    k->m_controll->SetInputSource(std::move(source));
  }
  // One frame; false once the window is gone. afterFrame runs after each
  // frame stepped.
  bool Frame() {
    if (k->m_window->GetWindowCount() == 0) return false;
    k->m_window->PollEvents();
    ++frames;
    if (!k->m_window->Step() || k->m_window->GetWindowCount() == 0) return false;
    if (afterFrame) afterFrame();
    return true;
  }
  // Frames until done, at most limit; the first wait that fails is kept.
  bool Until(const std::function<bool()>& done, int32_t limit, const char* what) {
    for (int32_t i = 0; i < limit; ++i) {
      if (done()) return true;
      if (!Frame()) break;
    }
    if (done()) return true;
    if (failed.empty()) failed = what;
    return false;
  }
  void Frames(int32_t count) {
    for (int32_t i = 0; i < count && Frame(); ++i) {
    }
  }
  std::string Current() const {
    iBaseEventEntry* entry = k->m_eventControl->GetCurrentEntry();
    return entry != nullptr ? entry->GetName() : "";
  }
  static bool Shown(const char* name) {
    cDialogBase* control = FindDialog(name);
    return control != nullptr && control->IsVisibleInTree();
  }
  bool Click(const char* name) {
    if (ClickShownControl(*input, name, kPixels, [this](int32_t count) { Frames(count); })) return true;
    if (failed.empty()) failed = std::string("no ") + name + " to click";
    return false;
  }
  // From a running minigame game back to the menu: the minigame bar's pause
  // button (the table's own is hidden while the minigame plays), then the
  // pause page's exit.
  bool LeaveMinigame() {
    return Click("ingame_minigame_options") &&
           Until([] { return Shown("ingame_pause_menu"); }, 200, "the minigame's pause page") &&
           Click("ingame_pause_exit") &&
           Until([&] { return Current() == "menu"; }, 1200, "the menu after the minigame");
  }
  c_pinballtable* Game() const { return static_cast<c_pinballtable*>(k->m_eventControl->Find("game")); }
  int32_t Int(const char* name) const { return k->m_variableTable->Get(name)->GetInt(); }
  // Closes the window and lets the game end its last frames.
  void Close() {
    k->m_window->GetWindow(0)->Close();
    Frames(10);
  }

  cXKernel* k;
  cHeldKeys* input = nullptr;
  std::vector<int32_t> keys;
  int64_t frames = 0;
  std::string failed;
  std::function<void()> afterFrame;
};

// What a bench's run leaves for its main.
struct sBenchRun {
  bool ran = false;
  std::string failed;
};

// Runs the game from the packed content with run as its main loop, its
// saves in a temporary folder of the run's own (so runs in a row start
// alike); 1 with the reason on stderr when there was no display or a wait
// failed.
inline int RunGameBench(void (*run)(cXKernel*), const sBenchRun& result) {
  if (chdir(ZQV_CONTENT_PARENT) != 0) {
    std::fprintf(stderr, "no content folder %s\n", ZQV_CONTENT_PARENT);
    return 1;
  }
  const testsupport::FreshSaveFolder saves;
  if (!saves.made) {
    std::fprintf(stderr, "no temporary save folder\n");
    return 1;
  }
  cXKernel* kernel = GetKernel();
  ConfigureApplication(kernel);
  kernel->Hooks().runMainLoop = run;
  const char* argv[] = {"rivovid"};
  kernel->Run(1, argv);
  if (!result.ran) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  if (!result.failed.empty()) {
    std::fprintf(stderr, "not reached: %s\n", result.failed.c_str());
    return 1;
  }
  return 0;
}

}  // namespace zqv::bench

// The game as it ships, with three more registered switches: "d", so that a
// test can run it with its INFO lines written (the dialog scripts' "print"
// logs at INFO), the developer's "debugServer", and the window's "limitFPS"
// (at most that many frames a second), which the game itself never
// registers. Built beside the game, where its content is found.
//
// It also logs, under the tag "Watch" and with the number of the frame, what
// an end-to-end test waits for instead of waiting for time: the current
// screen, each named page (a control of the dialog kind, and the controls
// named in ZQV_WATCH_NAMES, comma-separated) shown or hidden, the control
// with the key focus, the window's input focus, each key and mouse button
// going down or up and the pointer's moves as the game reads them, each
// key the frames take as pressed and released, each change of the minigame
// world's readiness, the minigame's run starting and stopping, and the
// page the table's display plays ("display <animation>", "display idle"
// for its own page between them).
// tests/app/menu_session.sh reads these lines.
// With ZQV_WATCH_DIR naming a folder, the number of the last frame drawn is
// kept in its file "frame", so that a test can take its screenshot a few
// frames after an event, the input as last read in its file "input" (see
// cWatchedInput) and the keys as the frames took them in its file "keys"
// (see cWatch::WatchKeys); with ZQV_HOLD_PAGE naming a page too, the first
// time that page has been shown, faded in whole, for two frames the game
// logs "holding on page ..." and stops drawing (the page stays on screen)
// until a file "release" appears in the folder (at most two minutes).
// With ZQV_CABINET_SHOTS naming a folder, a file "request" put there by a
// test is answered at the end of the next frame: the cabinet's screen (the
// minigame's render target) is written beside it as "<request's text>.ppm"
// and the request is removed.
// With ZQV_EDITOR_COINS set, the artwork editor's coin balance starts at that
// many coins (a fresh player has none until a game's results add some).
#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "application.h"
#include "dmd/dmd.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/locks.h"
#include "kernel/thread.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"
#include "play/pinball_table.h"
#include "ui/dialog_base.h"
#include "ui/dialog_context.h"
#include "ui/dialog_registry.h"

namespace {

constexpr const char* kTag = "Watch";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A file of the watch folder, replaced whole: a reader never sees it half
// written.
void WriteWatchFile(const std::string& file, const std::string& text) {
  {
    std::ofstream out(file + ".tmp", std::ios::binary);
    out << text;
  }
  std::error_code ignored;
  std::filesystem::rename(file + ".tmp", file, ignored);
}

// What the tests watch, compared frame by frame; a change is logged.
class cWatch {
 public:
  cWatch() : m_folder(Env("ZQV_WATCH_DIR")), m_holdPage(Env("ZQV_HOLD_PAGE")) {
    std::stringstream names(Env("ZQV_WATCH_NAMES"));
    for (std::string name; std::getline(names, name, ',');) {
      if (!name.empty()) m_names.insert(name);
    }
  }

  int32_t Frame() const { return m_frame.load(); }

  // At the end of each frame of the main window, before its swap.
  void EndFrame(zqv::cXKernel* kernel) {
    const int32_t frame = m_frame.load();
    WatchScreen(kernel, frame);
    std::set<std::string> shown;
    bool opaque = false;  // the page to hold on stands whole: shown and faded in
    // This runs under the render device's lock, and the game takes the
    // dialogs' lock before the device's: only a try, and a frame that finds
    // it taken on another thread keeps the pages as they were.
    zqv::cXCriticalSection& dialogs = zqv::GetDialogLock();
    if (dialogs.TryLock()) {
      for (zqv::cDialogBase* root : zqv::TopLevelDialogs()) CollectShown(root, shown, opaque);
      zqv::cDialogBase* focus = zqv::GetDialogContext().keyFocusOwner;
      const std::string focusName = focus != nullptr && focus->GetName() != nullptr ? focus->GetName() : "none";
      dialogs.Unlock();
      if (focusName != m_focus) {
        m_focus = focusName;
        zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: key focus %s", frame, m_focus.c_str());
      }
    } else {
      shown = m_shown;
      opaque = m_holdOpaque;
    }
    for (const std::string& name : m_shown) {
      if (shown.count(name) == 0) zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: page %s hidden", frame, name.c_str());
    }
    for (const std::string& name : shown) {
      if (m_shown.count(name) == 0) zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: page %s shown", frame, name.c_str());
    }
    const bool holdNow = !m_holdPage.empty() && !m_held && shown.count(m_holdPage) != 0 &&
                         m_shown.count(m_holdPage) != 0 && opaque && m_holdOpaque;
    m_holdOpaque = opaque;
    m_shown = std::move(shown);
    WatchMinigame(frame);
    WatchDisplay(kernel, frame);
    WatchKeys(kernel->m_controll, frame);
    if (holdNow) Hold(frame);
    if (!m_folder.empty()) WriteFrameNumber(frame);
    m_frame.store(frame + 1);
  }

 private:
  void WatchScreen(zqv::cXKernel* kernel, int32_t frame) {
    zqv::iBaseEventEntry* current =
        kernel->m_eventControl != nullptr ? kernel->m_eventControl->GetCurrentEntry() : nullptr;
    const std::string screen = current != nullptr ? current->GetName() : "none";
    if (screen == m_screen) return;
    m_screen = screen;
    zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: screen %s", frame, screen.c_str());
  }

  void CollectShown(zqv::cDialogBase* control, std::set<std::string>& shown, bool& holdPageOpaque) const {
    if (control == nullptr || !control->IsVisible()) return;
    const char* name = control->GetName();
    if (name != nullptr && name[0] != '\0' &&
        (control->GetType() == zqv::DIALOG_TYPE_DIALOG || m_names.count(name) != 0)) {
      shown.insert(name);
    }
    if (name != nullptr && name == m_holdPage && control->GetAlpha() >= 255.0f) holdPageOpaque = true;
    for (zqv::cDialogBase* child : control->GetChildren()) CollectShown(child, shown, holdPageOpaque);
  }

  void WatchMinigame(int32_t frame) {
    const zqv::jzvrender* world = zqv::currentGame() != nullptr ? zqv::currentGame()->renderer : nullptr;
    const int32_t readiness = world != nullptr ? static_cast<int32_t>(world->readiness.load()) : -1;
    if (readiness != m_readiness) {
      m_readiness = readiness;
      zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: minigame world readiness %d", frame, readiness);
    }
    const bool running = zqv::currentScene() != nullptr && zqv::currentScene()->run.running;
    if (running != m_running) {
      m_running = running;
      zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: minigame run %s", frame, running ? "running" : "stopped");
    }
  }

  // The table's display: the animation it plays, "idle" on its own page.
  void WatchDisplay(zqv::cXKernel* kernel, int32_t frame) {
    zqv::iBaseEventEntry* current =
        kernel->m_eventControl != nullptr ? kernel->m_eventControl->GetCurrentEntry() : nullptr;
    const auto* table = dynamic_cast<const zqv::c_pinballtable*>(current);
    const zqv::cDMD* display = table != nullptr ? table->GetTableDmd() : nullptr;
    std::string page;
    if (display != nullptr) {
      int32_t fps = 0;
      float elapsed = 0.0f;
      if (!display->GetCurrentAnimationInfo(&page, &fps, &elapsed)) page = "idle";
    }
    if (page == m_displayPage) return;
    m_displayPage = page;
    if (!page.empty()) zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: display %s", frame, page.c_str());
  }

  // The keys as the frame's input update left them. A press and release
  // that both come between two frames still go down for one update and up
  // in the next: each key that went down is counted, and with a watch
  // folder the count and the keys held are kept in the file "keys"
  // ("presses <n>", "held <codes...>"), which the key tool waits on.
  void WatchKeys(zqv::cXControll* input, int32_t frame) {
    if (input == nullptr) return;
    bool changed = false;
    std::string held;
    for (int32_t key = 0; key < zqv::kInputKeys; ++key) {
      const int32_t state = input->GetKeyState(key);
      const int32_t before = m_keyStates[key];
      m_keyStates[key] = state;
      if ((state & 1) != 0) held += " " + std::to_string(key);
      // A frame without an input update leaves the state as it was.
      if (state == before) continue;
      if (state == zqv::INPUT_PRESSED) {
        ++m_presses;
        zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: key %d pressed", frame, key);
      } else if (state == zqv::INPUT_RELEASED) {
        zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: key %d released", frame, key);
      }
      changed = changed || (state & 1) != (before & 1) || state == zqv::INPUT_PRESSED;
    }
    if (changed && !m_folder.empty()) {
      WriteWatchFile(m_folder + "/keys", "presses " + std::to_string(m_presses) + "\nheld" + held + "\n");
    }
  }

  // The frame before this one, with the page, stays on screen.
  void Hold(int32_t frame) {
    m_held = true;
    const std::string release = m_folder + "/release";
    zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: holding on page %s", frame, m_holdPage.c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!m_folder.empty() && !std::filesystem::exists(release) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    zqv::XLog(zqv::LOG_INFO, kTag, "frame %d: hold released", frame);
  }

  void WriteFrameNumber(int32_t frame) const { WriteWatchFile(m_folder + "/frame", std::to_string(frame) + "\n"); }

  std::string m_folder;
  std::string m_holdPage;
  std::set<std::string> m_names;
  std::atomic<int32_t> m_frame{0};
  std::string m_screen;
  std::string m_focus;
  std::set<std::string> m_shown;
  bool m_holdOpaque = false;
  int32_t m_readiness = -1;
  bool m_running = false;
  std::string m_displayPage;
  bool m_held = false;
  std::vector<int32_t> m_keyStates = std::vector<int32_t>(zqv::kInputKeys, zqv::INPUT_UP);
  int64_t m_presses = 0;
};

// The game's own reader of the window system, with each change it reads
// logged and, with a watch folder, written at once as the file "input":
// "frame <n>", "focus <0|1>", "keys <codes...>", "buttons <buttons...>" and
// "pointer <x> <y>", one a line. The click and key tools read that file to
// let go of a button or key as soon as the game has read it down. The input
// may be read from the table's physics jobs too: the input's lock keeps the
// calls in turn.
class cWatchedInput final : public zqv::iInputSource {
 public:
  cWatchedInput(std::unique_ptr<zqv::iInputSource> source, const cWatch* watch, std::string folder)
      : m_source(std::move(source)), m_watch(watch), m_folder(std::move(folder)) {}

  bool FindFocusedWindow() override {
    const bool focused = m_source->FindFocusedWindow();
    if (focused != m_focused) {
      m_focused = focused;
      Changed("window focus %s", focused ? "on" : "off");
    }
    return focused;
  }
  bool IsJoystickPresent(int32_t joystick) override { return m_source->IsJoystickPresent(joystick); }
  std::string GetJoystickName(int32_t joystick) override { return m_source->GetJoystickName(joystick); }
  const unsigned char* GetJoystickButtons(int32_t joystick, int32_t* count) override {
    return m_source->GetJoystickButtons(joystick, count);
  }
  const float* GetJoystickAxes(int32_t joystick, int32_t* count) override {
    return m_source->GetJoystickAxes(joystick, count);
  }
  bool IsKeyPressed(int32_t key) override {
    const bool down = m_source->IsKeyPressed(key);
    if (key >= 0 && key < zqv::kInputKeys && down != m_keys[key]) {
      m_keys[key] = down;
      Changed("key %d %s", key, down ? "down" : "up");
    }
    return down;
  }
  bool IsMouseButtonPressed(int32_t button) override {
    const bool down = m_source->IsMouseButtonPressed(button);
    if (button >= 0 && button < zqv::kInputMouseButtons && down != m_buttons[button]) {
      m_buttons[button] = down;
      Changed("mouse %d %s", button, down ? "down" : "up");
    }
    return down;
  }
  void GetWindowSize(int32_t* width, int32_t* height) override { m_source->GetWindowSize(width, height); }
  void GetCursorPos(double* x, double* y) override {
    m_source->GetCursorPos(x, y);
    const int32_t px = static_cast<int32_t>(*x);
    const int32_t py = static_cast<int32_t>(*y);
    if (px != m_pointerX || py != m_pointerY) {
      m_pointerX = px;
      m_pointerY = py;
      Changed("pointer %d %d", px, py);
    }
  }
  void SetCursorPos(double x, double y) override { m_source->SetCursorPos(x, y); }
  void ShowCursor(bool shown) override { m_source->ShowCursor(shown); }

 private:
  template <class... Args>
  void Changed(const char* format, Args... args) {
    const std::string line = std::string("frame %d: ") + format;
    zqv::XLog(zqv::LOG_INFO, kTag, line.c_str(), m_watch->Frame(), args...);
    if (!m_folder.empty()) WriteSnapshot();
  }

  void WriteSnapshot() const {
    std::ostringstream out;
    out << "frame " << m_watch->Frame() << "\nfocus " << (m_focused ? 1 : 0) << "\nkeys";
    for (int32_t key = 0; key < zqv::kInputKeys; ++key) {
      if (m_keys[key]) out << " " << key;
    }
    out << "\nbuttons";
    for (int32_t button = 0; button < zqv::kInputMouseButtons; ++button) {
      if (m_buttons[button]) out << " " << button;
    }
    out << "\npointer " << m_pointerX << " " << m_pointerY << "\n";
    WriteWatchFile(m_folder + "/input", out.str());
  }

  std::unique_ptr<zqv::iInputSource> m_source;
  const cWatch* m_watch;
  std::string m_folder;
  bool m_focused = false;
  bool m_keys[zqv::kInputKeys] = {};
  bool m_buttons[zqv::kInputMouseButtons] = {};
  int32_t m_pointerX = -1;
  int32_t m_pointerY = -1;
};

void WriteCabinetScreen(zqv::cXKernel* kernel, const std::string& file) {
  zqv::cRenderTarget* target =
      kernel->m_manRenderTarget != nullptr ? kernel->m_manRenderTarget->Lookup("rtg_gameRender") : nullptr;
  zqv::cTexture* colour = target != nullptr ? target->GetColorTexture() : nullptr;
  if (colour == nullptr) return;  // no minigame on the cabinet: the request waits
  const int32_t width = colour->GetWidth();
  const int32_t height = colour->GetHeight();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glBindTexture(GL_TEXTURE_2D, colour->GetGLName());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  std::string picture = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  picture.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
  WriteWatchFile(file, picture);
}

void AnswerCabinetShot(zqv::cXKernel* kernel) {
  const char* folder = std::getenv("ZQV_CABINET_SHOTS");
  const std::string request = std::string(folder != nullptr ? folder : "") + "/request";
  if (folder == nullptr || !std::filesystem::exists(request)) return;
  std::string name;
  std::ifstream(request) >> name;
  if (name.empty() || name.find('/') != std::string::npos) name = "cabinet";
  const std::string file = std::string(folder) + "/" + name + ".ppm";
  WriteCabinetScreen(kernel, file);
  if (std::filesystem::exists(file)) std::filesystem::remove(request);
}

// process-wide: set once before the main loop, read by the hooks (plain
// function pointers, which take no object).
struct sVerboseHooks {
  cWatch* watch = nullptr;
  void (*gameLoop)(zqv::cXKernel*) = nullptr;
  void (*gameOverlay)(zqv::cXKernel*) = nullptr;
};
sVerboseHooks g_hooks;

void EndOfFrame(zqv::cXKernel* kernel) {
  if (g_hooks.gameOverlay != nullptr) g_hooks.gameOverlay(kernel);
  AnswerCabinetShot(kernel);
  g_hooks.watch->EndFrame(kernel);
}

// The device, the input and the variable table exist once the main loop
// runs: the hooks go in there.
void RunWatchedLoop(zqv::cXKernel* kernel) {
  if (const char* coins = std::getenv("ZQV_EDITOR_COINS"); coins != nullptr && kernel->m_variableTable != nullptr) {
    kernel->m_variableTable->Get("editorCoinValue")->SetFloat(std::strtof(coins, nullptr));
  }
  if (kernel->m_d3d != nullptr) {
    g_hooks.gameOverlay = kernel->m_d3d->Hooks().drawDebugOverlay;
    kernel->m_d3d->Hooks().drawDebugOverlay = &EndOfFrame;
  }
  if (kernel->m_controll != nullptr) {
    kernel->m_controll->SetInputSource(
        std::make_unique<cWatchedInput>(zqv::CreateGlfwInputSource(kernel), g_hooks.watch, Env("ZQV_WATCH_DIR")));
  }
  if (g_hooks.gameLoop != nullptr) g_hooks.gameLoop(kernel);
}

}  // namespace

int main(int argc, char** argv) {
  zqv::GetMainThread();
  zqv::cXKernel* kernel = zqv::GetKernel();
  zqv::ConfigureApplication(kernel);
  kernel->RegisterSwitch("d");
  kernel->RegisterSwitch("limitFPS");
  kernel->RegisterSwitch("debugServer");
  cWatch watch;
  g_hooks.watch = &watch;
  g_hooks.gameLoop = kernel->Hooks().runMainLoop;
  kernel->Hooks().runMainLoop = &RunWatchedLoop;
  return kernel->Run(argc, argv) == 1 ? 0 : 1;
}

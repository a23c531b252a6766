#include "menu/main_menu.h"

#include <cstring>
#include <string>

#include "draw2d/sprite_manager.h"
#include "gfx/screen_frame.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/window.h"
#include "ui/dialog.h"
#include "ui/dialog_loader.h"
#include "ui/dialog_pointer.h"
#include "ui/dialog_settings_store.h"

namespace zqv {

c_menu::c_menu(const char* name) : iBaseEventEntry(name) {}

c_menu::~c_menu() = default;

int c_menu::Init() {
  SendToSelf("resolution_switch");
  cDialogLoader loader;
  m_root = loader.Load("script/", "qx_menu_landscape", this);
  ReadSettings();
  StartTableFromCommandLine();
  return 0;
}

void c_menu::ReadSettings() {
  cDialogSettings& store = DialogSettingsStore();
  if (store.Load()) return;
  // The first start: the defaults become the file.
  store.Save();
  store.Load();
}

int c_menu::Enter() {
  ReleaseAllDialogPointers();
  return 0;
}

int c_menu::Update() {
  cXKernel* kernel = GetKernel();
  RunBlankScreenFrame(kernel, [this, kernel] {
    if (m_root == nullptr) return;
    float frameTime = kernel->m_clock != nullptr ? kernel->m_clock->GetElapsedTime() : 1.0f / 60.0f;
    m_root->UpdateFrame(frameTime);
    if (kernel->m_manSprite != nullptr) kernel->m_manSprite->Render(true, false);
  });
  return 0;
}

int c_menu::Exit() {
  delete m_root;
  m_root = nullptr;
  return 0;
}

int c_menu::OnMessage(const char* text) {
  if (text != nullptr && std::strcmp(text, "resolution_switch") == 0) ApplyDisplaySettings();
  return 0;
}

void c_menu::StartTableFromCommandLine() {
  cXKernel* kernel = GetKernel();
  if (kernel == nullptr || !kernel->HasSwitch("skipmenu")) return;
  const std::string table = kernel->GetSwitchValue("skipmenu");
  if (table.empty()) return;
  SendTo("loading", ("fromMenu load_" + table).c_str());
}

void c_menu::ApplyDisplaySettings() {
  cXWindow* window = GetKernel() != nullptr ? GetKernel()->m_window : nullptr;
  if (window == nullptr) return;
  const sWindowSettings* current = window->GetWindowSettings();
  if (current == nullptr) return;
  sWindowSettings settings = *current;
  settings.visible = 1;
  window->ApplyWindowSettings(&settings);
}

}  // namespace zqv

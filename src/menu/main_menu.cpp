#include "menu/main_menu.h"

#include <cstring>

#include "gfx/screen_frame.h"
#include "kernel/kernel.h"
#include "kernel/window.h"

namespace zqv {

int c_menu::Init() {
  SendToSelf("resolution_switch");
  return 0;
}

// The menu has nothing of its own to draw yet.
int c_menu::Update() {
  RunBlankScreenFrame(GetKernel());
  return 0;
}

int c_menu::OnMessage(const char* text) {
  if (text != nullptr && std::strcmp(text, "resolution_switch") == 0) ApplyDisplaySettings();
  return 0;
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

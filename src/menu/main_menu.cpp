#include "menu/main_menu.h"

#include <cstring>

#include "gfx/screen_frame.h"
#include "kernel/kernel.h"
#include "kernel/window.h"
#include "menu/menu_picture.h"

namespace zqv {

c_menu::c_menu(const char* name) : iBaseEventEntry(name) {}

c_menu::~c_menu() = default;

int c_menu::Init() {
  SendToSelf("resolution_switch");
  return 0;
}

// The dialogs do not draw the menu yet: its picture stands in for them.
int c_menu::Update() {
  cXKernel* kernel = GetKernel();
  if (m_picture == nullptr) m_picture = std::make_unique<cMenuPicture>(kernel);
  RunBlankScreenFrame(kernel, [this] { m_picture->Draw(); });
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

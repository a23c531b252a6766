// The main menu screen, "menu". Its first start shows the main window,
// which the start-up created hidden.
#pragma once

#include <memory>

#include "kernel/event_control.h"

namespace zqv {

class cMenuPicture;

class c_menu : public iBaseEventEntry {
 public:
  explicit c_menu(const char* name);
  ~c_menu() override;

  int Init() override;
  int Update() override;
  int OnMessage(const char* text) override;

 private:
  // Applies the playfield window's display settings, visible.
  void ApplyDisplaySettings();

  // Drawn until the dialogs draw the menu.
  std::unique_ptr<cMenuPicture> m_picture;
};

}  // namespace zqv

// The main menu screen, "menu". Its first start shows the main window,
// which the start-up created hidden.
#pragma once

#include "kernel/event_control.h"

namespace zqv {

class c_menu : public iBaseEventEntry {
 public:
  explicit c_menu(const char* name) : iBaseEventEntry(name) {}

  int Init() override;
  int Update() override;
  int OnMessage(const char* text) override;

 private:
  // Applies the playfield window's display settings, visible.
  void ApplyDisplaySettings();
};

}  // namespace zqv

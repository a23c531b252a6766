// The table play screen, "game". It exists so that the start-up can register
// it and the loading screen can hand over to it; the table comes later.
// What it shows today: the table's display along the top of the window.
#pragma once

#include <memory>
#include <string>

#include "kernel/event_control.h"

namespace zqv {

class cDMD;

class c_pinballtable : public iBaseEventEntry {
 public:
  explicit c_pinballtable(const char* name);
  ~c_pinballtable() override;

  int Update() override;
  // "load_" + table id (from the loading thread): makes the table's display.
  int OnMessage(const char* text) override;
  // Lets the display made for the table go.
  int Exit() override;

  // The table's display (not owned; null: none), drawn through "dmd_big"
  // as a 4:1 strip along the top of the window until the HUD draws it.
  void SetDisplay(cDMD* display) { m_display = display; }
  cDMD* GetDisplay() const { return m_display; }
  // The strip into the current target; nothing without a display, its
  // texture or the shader.
  void DrawDisplayStrip();

  // Until the table load builds the whole table: the display of the table
  // from "script/<table>/<table>_animation.xml", showing its idle page, made
  // on the calling thread (its targets on the main thread). A table without
  // that file gets a display without one (mode 2). Replaces the display
  // made before.
  void LoadTableDisplay(const std::string& table);

 private:
  cDMD* m_display = nullptr;
  std::unique_ptr<cDMD> m_tableDisplay;  // the one LoadTableDisplay made
};

}  // namespace zqv

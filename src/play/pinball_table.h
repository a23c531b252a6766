// The table play screen, "game". It exists so that the start-up can register
// it and the loading screen can hand over to it; the table comes later.
// What it shows today: the table's display along the top of the window.
#pragma once

#include "kernel/event_control.h"

namespace zqv {

class cDMD;

class c_pinballtable : public iBaseEventEntry {
 public:
  explicit c_pinballtable(const char* name) : iBaseEventEntry(name) {}
  int Update() override;

  // The table's display (not owned; null: none), drawn through "dmd_big"
  // as a 4:1 strip along the top of the window until the HUD draws it.
  void SetDisplay(cDMD* display) { m_display = display; }
  cDMD* GetDisplay() const { return m_display; }
  // The strip into the current target; nothing without a display, its
  // texture or the shader.
  void DrawDisplayStrip();

 private:
  cDMD* m_display = nullptr;
};

}  // namespace zqv

// The main menu screen, "menu": the dialog set "script/qx_menu_landscape",
// loaded on the first start and updated and drawn every frame. Its first
// start also shows the main window, which the start-up created hidden, and
// reads the player's settings ("settings.xml" in the save folder).
#pragma once

#include "kernel/event_control.h"

namespace zqv {

class cDialog;

class c_menu : public iBaseEventEntry {
 public:
  explicit c_menu(const char* name);
  ~c_menu() override;

  // Shows the window, loads the menu's dialog set and reads the settings;
  // with "skipmenu" starts that table.
  int Init() override;
  // A new visit starts with no pointer held by a control.
  int Enter() override;
  int Update() override;
  // Deletes the dialogs.
  int Exit() override;
  int OnMessage(const char* text) override;

  cDialog* GetRoot() const { return m_root; }

 private:
  // With the switch "skipmenu" (a table id) the table starts at once.
  void StartTableFromCommandLine();
  // Applies the playfield window's display settings, visible.
  void ApplyDisplaySettings();
  // Reads the settings file once; without one the defaults are saved and
  // read back.
  void ReadSettings();

  // Owned; also listed as a top-level dialog, which the kernel's shutdown
  // deletes when the menu has not.
  cDialog* m_root = nullptr;
};

}  // namespace zqv

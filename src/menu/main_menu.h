// The main menu screen, "menu": the front end the player starts from. It
// loads the dialog set "script/qx_menu_landscape" and the player's settings
// on its first start, shows the main window with the display settings,
// lists one button "table_" + id per catalogue table and starts a table
// through the loading screen. It also owns the window set-up for the other
// screens: the play screen messages it to switch resolutions, open the
// backglass window and copy the light settings to every table.
#pragma once

#include <memory>
#include <string>

#include "draw2d/screen_fade.h"
#include "kernel/event_control.h"

namespace zqv {

class cDialog;
class CSteamLeaderboardsDownload;

class c_menu : public iBaseEventEntry {
 public:
  explicit c_menu(const char* name);
  ~c_menu() override;

  // The dialog set, the settings, the start switches and the display.
  int Init() override;
  // A new visit: no pointer held, the main page shown, the focus on the
  // first table button.
  int Enter() override;
  int Update() override;
  // Hides the main page, so the next screen's pages show alone.
  int Leave() override;
  // Deletes the dialogs.
  int Exit() override;
  int OnMessage(const char* text) override;

  // Presses the visible button named by "MENU_BACK_BUTTON"; false when
  // there is none. The menu runs it for Escape, gamepad B or BACK and the
  // store's "menu_cancel".
  bool PressBackButton();

  cDialog* GetRoot() const { return m_root; }
  cScreenFade& GetFade() { return m_fade; }

  // The page that lists the tables.
  static constexpr const char* kMainPage = "main_menu";

 private:
  // Control messages count only while the menu is the current screen.
  void OnControlMessage(const char* text);
  // The lobby controls to the process's lobby component; false for any
  // other control.
  bool RouteLobbyControl(const std::string& name);
  // "ingame_result_exit_mp" and "button_yes_network" (the play screen's).
  bool RouteNetworkGameExit(const std::string& name);
  // The two board pages ("tournament_leaderboards", "campaign_leaderboards"):
  // opening, paging and a row's replay button; false for other controls.
  bool RouteBoardControl(const std::string& name);
  // Resets the view's page, sets it from "LEADERBOARD_PAGE" and searches.
  void RequestBoard(CSteamLeaderboardsDownload& view, const char* board);
  // "update_progress": the replay download's bar, then its playback.
  void UpdateReplayDownload();
  // "fromMenu " + the load key to the loading screen.
  void StartTable(const std::string& loadKey);
  void StartTableFromCommandLine();
  // "safemode" and "rotate".
  void ApplyStartSwitches();
  // Reads the settings file once; without one the defaults are saved and
  // read back.
  void ReadSettings();
  // The playfield window's mode and size, visible. The slider "switch_res"
  // (an index into the main monitor's video modes) wins over the size
  // variables unless useSlider is false.
  void ApplyPlayfieldWindow(bool useSlider);
  void ApplyBackglassWindow();
  // Opens or closes the second window as "secondaryDisplay" asks.
  void UpdateSecondaryDisplay();
  // The current light controls become every catalogue table's settings.
  void CopyLights();
  bool BackActionPressed();
  void CloseMainWindow();

  // Owned; also listed as a top-level dialog, which the kernel's shutdown
  // deletes when the menu has not.
  cDialog* m_root = nullptr;
  cScreenFade m_fade;
  bool m_safeMode = false;
  std::unique_ptr<CSteamLeaderboardsDownload> m_tournamentBoard;
  std::unique_ptr<CSteamLeaderboardsDownload> m_campaignBoard;
};

}  // namespace zqv

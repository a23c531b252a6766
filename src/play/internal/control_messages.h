// The play screen's control messages ("DIALOG" texts): three groups of
// control names tested in order, the play buttons, the option appliers, the
// camera windows and the leaderboard page's player names. The screen's
// OnControlMessage runs the groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zqv {

class c_pinballtable;
class cDialogMessage;

class cControlMessages {
 public:
  // The "DIALOG" texts: the three groups in order, a name none takes
  // logged unless scripted or another screen's. Always 0.
  static int OnControlMessage(c_pinballtable& s, const char* text);
  // The three groups of control names, tested in this order; true when the
  // group took the name.
  static bool DispatchControlGroupOne(c_pinballtable& s, const cDialogMessage& message);
  static bool DispatchControlGroupTwo(c_pinballtable& s, const cDialogMessage& message);
  static bool DispatchControlGroupThree(c_pinballtable& s, const cDialogMessage& message);
  // A click on a leaderboard page's player name opens that player's page.
  static void OnLeaderboardPlayerName(c_pinballtable& s, const cDialogMessage& message);
  // The entry (0-based) a "leaderboards_player_name_<n>" control names on a
  // page of that many entries; -1 for no number or one off the page.
  static int32_t LeaderboardPlayerEntry(const std::string& controlName, size_t entries);

 private:
  // The in-game menu's play buttons: a kind's game starts, else the mode
  // progress bars (play) or a plain new game (play from the menu).
  static void OnPlayButton(c_pinballtable& s);
  static void OnPlayFromMenu(c_pinballtable& s);
  static void RefreshModeProgressBars(const c_pinballtable& s);
  // The game-time bonus information's two buttons: the pause it made ends.
  static void CloseGameTimeInfo(c_pinballtable& s);
  // "steamapi_enable": store input on or off; on, the game's action sets.
  static void ApplyStoreInputOption(const c_pinballtable& s);
  // "switch_steam_notification": the corner of the store's pop-ups and of
  // the in-game achievement panel.
  static void ApplyNotificationCorner(const c_pinballtable& s);
  // "slider_camnum", the table view of the camera page: in force at once.
  static void ApplyChosenTableView(const c_pinballtable& s);
  // The camera windows' sliders and buttons; false for other names.
  static bool OnCameraWindowControl(c_pinballtable& s, const std::string& name);
  // "upload_failed_YES": a tournament uploads its score and replay again,
  // other games leave the score for the local store's next sync.
  static void RetryFailedUpload(c_pinballtable& s);
};

}  // namespace zqv

// The play screen's in-game menu step, the logic phase of its frame: the
// table view beside the open menu panel, the menu buttons' texts, the input
// the menu pages need beyond the dialogs' own (bumpers, key capture, rules
// scrolling), the idle hiding of the panels, the UI refreshes, then the
// table's own step and the play clock. It keeps what the step carries from
// one frame to the next.
#pragma once

#include <cstdint>

namespace zqv {

class c_pinballtable;

class cInGameMenuStep {
 public:
  // One logic phase; without the kernel's components only the table steps.
  void Run(c_pinballtable& screen, float frameTime);

  // The camera page's orbiting preview angle (radians; 0 without preview).
  float OrbitAngle() const { return orbitAngle; }

  // A board's standing in per cent: ceil(rank / entries x 100), or "--"
  // without a record (rank 0 or no entries).
  static std::string BoardStanding(int64_t rank, int64_t entries);

 private:
  // The menu's steps, then the table's.
  void StepMenu(c_pinballtable& s, float frameTime);
  void StepTable(c_pinballtable& s, float frameTime);
  static void StepAttractCamera(c_pinballtable& s);
  static void StepModePage(c_pinballtable& s);
  void SlideTableBesideMenu(c_pinballtable& s, float frameTime, bool vr);
  static void ShowAchievementProgress(bool mainPage);
  static void ShowBoardStandings(c_pinballtable& s);
  // The open leaderboard page: its names every 5 s, "OFFLINE_SCORE".
  void StepLeaderboardPage(c_pinballtable& s, float frameTime);
  static void StepIdleHiding(c_pinballtable& s, bool mainPage, bool freecamPage, bool vr);
  void StepBindingPages(c_pinballtable& s, float frameTime);
  // The VR view recentres on either recentre key going down.
  static void StepRecenterKeys(c_pinballtable& s);
  // Stores the captured key or button (-1 clears) for the action being
  // bound and moves the page on: primary, then "_alt", then closed.
  static void StoreBinding(c_pinballtable& s, int32_t code, bool gamepad);

  bool haveMenuOpen = false;
  uint8_t lastMenuOpen = 0;
  float nameCountdown = 5.0f;
  float rulesAnchor = 0.0f;
  float orbitAngle = 0.0f;
  // Whether the keyboard page already showed in the last step.
  bool keyboardPageShown = false;
};

}  // namespace zqv

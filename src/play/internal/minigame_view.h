// Minigame play on the table screen: while the minigame runs on the
// cabinet's TV it takes the keys, and the room camera frames the TV.
#pragma once

namespace zqv {

class c_pinballtable;

class cMinigameView {
 public:
  // Code 16, each frame of minigame play with "ingame" shown: the
  // minigame takes the keys (the table's menu hidden, no key focus, the
  // menu key on the minigame's pause button) and the camera frames the
  // cabinet's screen.
  static void StepMinigamePlay(c_pinballtable& s);
  // The view "minigame" + "options_minigamecam" + 1, else "minigame1"; a
  // missing view is logged once until one is found.
  static void AimMinigameView(c_pinballtable& s);
  // The minigame hand-over, on the main thread (the caller waits): makes
  // the minigame, tells it its type and starts it.
  static void startMinigame(c_pinballtable& s);
};

}  // namespace zqv

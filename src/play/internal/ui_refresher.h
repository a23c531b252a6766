// The play screen's in-game UI refresher: each UI code brings one group of
// in-game controls and settings up to date. The screen's RefreshUI forwards
// here; a code without a handler goes to the option codes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "table/table_codes.h"

namespace zqv {

class c_pinballtable;

class cUIRefresher {
 public:
  // The binding defaults: keyboard (a key code) and gamepad (a button) of
  // an action, primary and "_alt"; -1 unbound.
  struct sBindingDefault {
    const char* action;
    int32_t key, keyAlt, button, buttonAlt;
  };
  static const std::vector<sBindingDefault>& BindingDefaults();

  // Runs the handler of the code.
  static void Run(c_pinballtable& s, int32_t code);

 private:
  // The handlers by code (eUIRefresh).
  using Handler = void (*)(c_pinballtable& s, int32_t code);
  using Handlers = std::array<Handler, UI_REFRESH_COUNT>;
  static constexpr Handlers MakeHandlers();

  static void StartNewGame(c_pinballtable& s);
  // Codes 40-43 and 46-48: the in-game leaderboard page's board, list,
  // page, reset and request.
  static void RefreshLeaderboardPage(c_pinballtable& s, int32_t code);
  static void SendPlayerInput(c_pinballtable& s);
  static void StepBackAction(c_pinballtable& s);
  static void OpenInGameMenu(c_pinballtable& s);
  static void CloseInGameMenu(c_pinballtable& s);
  static void OpenOptionsFromGame(c_pinballtable& s);
  static void ApplyDefaultBindings(c_pinballtable& s, bool gamepad);
  static void RefreshBackgroundOptions(c_pinballtable& s);
  static void RefreshPostEffects(c_pinballtable& s);
  static void RefreshRumble(c_pinballtable& s);
  static void RefreshVolumes(c_pinballtable& s);
};

}  // namespace zqv

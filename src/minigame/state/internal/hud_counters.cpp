// The HUD's notices: the time bonus, the power-up bar and the warning,
// each hidden again by a delayed call.
#include <cstdio>

#include "minigame/state/ant_menu.h"
#include "minigame/ui_helpers/front_end_helpers.h"

namespace zqv {

void cMenuHudCounters::showTimeBonus(float amount) {
  char text[92];
  std::snprintf(text, sizeof text, "TIME BONUS \n%d", static_cast<int32_t>(amount));
  setLabelText("ingame_bonustime_level_text", text);
  showDialog("ingame_bonustime_window", true);
  menu_.delayedCalls.arm(5, 3.0f, &cMenuHudCounters::hideBonusTimeWindow);
}

void cMenuHudCounters::hideBonusTimeWindow() { showDialog("ingame_bonustime_window", false); }

void cMenuHudCounters::hidePowerUpBar() { showDialog("ingame_powerapp_bar", false); }

void cMenuHudCounters::showWarning() {
  showDialog("ingame_warning_window", true);
  menu_.delayedCalls.arm(4, 1.5f, &cMenuHudCounters::hideWarningWindow);
}

void cMenuHudCounters::hideWarningWindow() { showDialog("ingame_warning_window", false); }

}  // namespace zqv

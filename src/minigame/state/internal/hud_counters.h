// The HUD's counters (frontend/hud_counters.cpp; the notices in
// hud_counters.cpp): the collected coins and stars counted in, the zombie
// alarm and the coin label, with the values shown last; the status label
// and the time bonus, power-up and warning notices.
#pragma once

#include <cstdint>

namespace zqv {

class antMenu;

class cMenuHudCounters {
 public:
  explicit cMenuHudCounters(antMenu& menu) : menu_(menu) {}
  cMenuHudCounters(const cMenuHudCounters&) = delete;
  cMenuHudCounters& operator=(const cMenuHudCounters&) = delete;

  void updateCounters(float dt);
  // The status label, then the counters with dt 0.
  void refreshStatusText();
  // "TIME BONUS" shown for 3 s (delayed slot 5).
  void showTimeBonus(float amount);
  static void hideBonusTimeWindow();
  static void hidePowerUpBar();
  // Shows "ingame_warning_window" and hides it 1.5 s later (delayed slot 4).
  void showWarning();
  static void hideWarningWindow();

 private:
  antMenu& menu_;
  int32_t lastCoinShown = -1;
  int32_t lastStarSeen = -1;
  int32_t lastNitroShown = -2;  // the first frame always writes
  int32_t alarmState = 0;
  int32_t alarmStateBefore = 0;
  float alarmCountdown = 0;
};

}  // namespace zqv

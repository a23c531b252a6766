// The play screen's HUD: what it keeps from one frame to the next (the score
// reels, the blink of a new score, the attract cycle, the campaign clock's
// last second) and the update's steps. The screen's UpdateHud runs it as UI
// code 4; every control is looked up by name on each call.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class c_pinballtable;
class cDMD;
struct sTableCatalogueLists;

class cPlayHud {
 public:
  // The rolling score reels: value and the call counter of the step.
  struct sReelState {
    int64_t value = 0;
    int32_t phase = 0;
  };
  // On every fifth call (phase 0) each of the low digits that differs from
  // the score turns one step; a 9 rolls to 0 without carry. True when the
  // reels stepped.
  static bool StepReels(sReelState& state, int64_t score, int32_t digits);
  // A timer value: whole seconds ("%02d") at 10 or more and at 0 or less,
  // else one decimal, truncated.
  static std::string FormatTimerText(float seconds);
  // Camera index 0, 1, 2, 3, ... is labelled "1", "1a", "2", "3", ...
  static std::string CameraLabel(int32_t cameraIndex);
  // The panel and HUD opacity of an "options_hud" value (truncated).
  static void HudOpacity(float option, float countdownValue, float countdownLength, float* panel, float* hud);
  // Score digits of a segment panel for the table id.
  static int32_t SegmentDigitCount(const sTableCatalogueLists& lists, const std::string& tableId);
  // The display panel's images drop the display's picture.
  static void DropDisplayPictures();

  // Brings every HUD control of the screen up to date.
  void Update(c_pinballtable& screen);

  const sReelState& Reels() const { return reels; }

 private:
  // What one update reads once.
  struct sHudFrame {
    float dt = 0.0f;
    cDMD* display = nullptr;
    bool started = false;
    const sTableCatalogueLists* lists = nullptr;
    bool gtbTable = false;
    std::string sep;
    int32_t mode = 0;  // "options_gamemod_2"
    int64_t score = 0;
    int32_t currentPlayer = 0;
    int32_t playerNumber = 0;
    int32_t e = 0;      // "eBall"
    int32_t last = 0;   // the last ball: "bonus_ball" + 3
    int32_t extra = 0;  // the extra ball: "bonus_ball" + 4
    int32_t left = 0;   // balls left, 1 or more
  };
  // The steps, in order.
  sHudFrame ReadHudFrame(const c_pinballtable& s) const;
  void UpdateHudBallAndTime(c_pinballtable& s, const sHudFrame& f);
  void UpdateClassicBallAndTime(c_pinballtable& s, const sHudFrame& f);
  static void ShowExtraBallInfo(c_pinballtable& s);
  void UpdateHudScoreTexts(c_pinballtable& s, const sHudFrame& f);
  void UpdateHudHighAndCredit(c_pinballtable& s, const sHudFrame& f, int32_t digits);
  static void PaintHudScoreBox(c_pinballtable& s);
  static void ShowRetroPanel();
  static void ShowDisplayPicture(const sHudFrame& f, bool lcd);
  static void UpdateHudCameraLabel(c_pinballtable& s);
  static void UpdateHudPlayers(c_pinballtable& s, const sHudFrame& f);
  static void UpdateNextScoreToBeat(c_pinballtable& s, const sHudFrame& f);
  static void UpdateHudOpacity(c_pinballtable& s);
  static void UpdateHudCountdown(c_pinballtable& s);
  static void UpdateReplayPanel(c_pinballtable& s);
  void UpdateCampaignPanel(c_pinballtable& s, const sHudFrame& f);
  static void DrawHudItem(c_pinballtable& s, int32_t item, const std::string& text);

  sReelState reels;
  float blinkPhase = 0.0f;
  int64_t blinkScore = 0;
  float attractPhase = 0.0f;
  int32_t campaignSecond = 0;
};

}  // namespace zqv

// The groups of the screen's message handler: the score board's replies, a
// minigame's score and the menu hand; the artwork editor made, opened,
// closed and released; the messages that act and let the text go on; and
// the kinds of game, the minigame id, the light settings and the pauses.
#pragma once

namespace zqv {

class c_pinballtable;

class cMessageGroups {
 public:
  // The table's artwork render hooks: nothing unless the editor is open.
  static void OnArtworkLayersHook(c_pinballtable& s);
  static void OnArtworkCoverHook(c_pinballtable& s);
  // Each true when the message is its own.
  static bool HandleScoreOrDeviceMessage(c_pinballtable& s, const char* text);
  static bool HandleArtworkLifetimeMessage(c_pinballtable& s, const char* text);
  static void PassOnEventMessage(c_pinballtable& s, const char* text);
  static bool HandleGameFlowMessage(c_pinballtable& s, const char* text);

 private:
  static void MinigameScore(c_pinballtable& s, const char* digits);
  static void PublishTableName(c_pinballtable& s);
  static void InitArtwork(c_pinballtable& s);
  static void EnterArtworkEditor(c_pinballtable& s);
  static void LeaveArtworkEditor(c_pinballtable& s);
};

}  // namespace zqv

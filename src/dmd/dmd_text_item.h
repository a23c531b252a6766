// One text item of a display animation: a line the animation draws over
// its frames (the score, the player and ball, a bonus value). The text
// expands variables, hides by a condition, blinks, shrinks to fit between
// the display's margins and wipes an unchanged long text in and out.
// Positions are display units: 0 to 1 across and down, on the dot grid.
#pragma once

#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace zqv {

class cDMD;

struct sDMDTextItem {
  sDMDTextItem() = default;
  // Reads a "strings" element; the defaults are the animation's text font,
  // colour (0xAARRGGBB) and scale.
  sDMDTextItem(const tinyxml2::XMLElement* element, const std::string& defaultFont, uint32_t defaultColour,
               float defaultScale);

  // Queues the text on the sprite manager's current layer and advances the
  // blink and the wipe. Main thread, inside the display's redraw.
  void Draw(float dt, cDMD* owner);

  std::string font;
  std::string text;       // "${name}" references expanded when drawn
  std::string condition;  // shown unless it evaluates to exactly 0; empty: always
  float x = 0.0f;         // snapped to 1/128
  float y = 0.0f;         // snapped to 1/32
  uint32_t align = 0x30;  // HCENTER | VCENTER
  float scale = 1.0f;
  int32_t blinking = 0;
  float blinkPhase = 0.0f;                         // radians
  uint32_t color = 0xFFFFFFFFu;                    // as written: 0xAARRGGBB
  uint8_t clipping = 0;                            // wipe a text that stays the same
  float clipWindow[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // in units of the text's own rectangle
  float scrollWait = 0.0f;                         // seconds the text has stood unchanged
  std::string shownText;                           // as drawn last time
};

}  // namespace zqv

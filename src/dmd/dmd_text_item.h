// One text item of a display animation: a line the animation draws over
// its frames (the score, the text message, a fixed string).
#pragma once

namespace zqv {

class cDMD;

struct sDMDTextItem {
  // Queues the item's text on the sprite manager's current layer.
  void Draw(float dt, cDMD* owner);
};

}  // namespace zqv

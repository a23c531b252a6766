// The figures mode's HUD, with its damage numbers and info texts, drawn on
// a canvas: health bars, damage numbers, info texts and tower ammunition at
// their points projected on the screen.
#pragma once

#include <vector>

#include "figures/mode_records.h"
#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cSoldierManager;
class iFiguresHudCanvas;

class cFiguresHudDraw {
 public:
  explicit cFiguresHudDraw(cSoldierManager& manager) : s_(manager) {}
  cFiguresHudDraw(const cFiguresHudDraw&) = delete;
  cFiguresHudDraw& operator=(const cFiguresHudDraw&) = delete;

  // The HUD on a canvas (under the manager's lock); DrawHud uses the game's.
  void DrawHudOn(iFiguresHudCanvas& canvas);
  // The point (table space, moved by the table) on the screen and its
  // label size; false and (-1, -1, 0) behind the camera.
  bool ProjectHudPoint(const VECTOR3& point, const MATRIX4& matrix, iFiguresHudCanvas& canvas, float* x, float* y,
                       float* size) const;

  // What the HUD shows besides the figures' health: the damage numbers and
  // the script's info texts, aged by the frame step.
  std::vector<DamagePopup> damagePopups;
  std::vector<InfoText> infoTexts;

 private:
  cSoldierManager& s_;
};

}  // namespace zqv

// The table's balls drawn: one shared ball model placed once per ball under
// that ball's render matrix, its meshes chosen and re-textured by ball kind
// and skin, with its shadow and glow models beside it. It keeps nothing of
// its own: the models, balls and settings are the table's.
#pragma once

#include <cstdint>

#include "math/matrix.h"

namespace zqv {

class cRivovidTable;

class cTableBallDrawing {
 public:
  explicit cTableBallDrawing(cRivovidTable& table) : table(table) {}

  // Ball n's render matrix: its physics matrix scaled in the ball's own space
  // to its size and lifted by what the draw size adds; identity without ball n.
  void getBallMatrix(MATRIX4* out, int32_t n) const;
  // Places the ball, shadow and glow models for one ball's world matrix.
  void placeBallModels(const MATRIX4& ball);
  // The ball model once at its current matrix, filtered and re-textured by
  // the ball kind and skin; mirrored for the reflection passes.
  void drawBallModel(int32_t skin, bool mirrored);
  // Every ball in play, or the preview ball while an options page is shown.
  void renderBalls(bool mirrored);

 private:
  cRivovidTable& table;
};

}  // namespace zqv

// The set-up passes of a frame before its scene: the ball's light map and
// cube map, the rain and snow windows, the mirror chains and the side
// walls. What they keep across frames is the table's setupPasses.
#pragma once

namespace zqv {

class cRivovidTable;

class cTableSetupPasses {
 public:
  explicit cTableSetupPasses(cRivovidTable& table) : table(table) {}

  // With real-time reflection on: the six faces of "render" around the ball
  // (the flippers on options page 1).
  void renderBallCubeMap();
  // The rain and snow windows and the rain layer, when it rains.
  void renderRain();
  // The floor, playfield, glass and backglass mirror chains, then the walls;
  // "isReflectionRender" is 1 meanwhile.
  void renderReflections();
  // One side wall per frame (right, back, left, ...) and the walls' depth.
  void renderSidewallReflections();

  // The set-up pass on prism-lamp tables: the lit lamps seen from above
  // into "cube_ball_reflection".
  void renderBallLightMap();

 private:
  cRivovidTable& table;
};

}  // namespace zqv

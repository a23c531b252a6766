// The play screen's composition steps of RenderScreen: the cabinet's TV (the
// minigame's frame on its own target with its reflection, or the plain
// screen), the projection moved beside the open menu outside the cabinet,
// and the table through the screen's post-effect chain.
#pragma once

namespace zqv {

class c_pinballtable;

class cScreenComposition {
 public:
  // The table's render pass into the current target; nothing without a
  // loaded table.
  static void RenderTableScene(c_pinballtable& s);
  // The scene capture's resolution scale by "options_rescale".
  static float CaptureScale(float rescale);
  // The chain's scene: clears the current target and draws the table;
  // while motion blur is on, writes this frame's view x projection.
  static void DrawScene(c_pinballtable& s, float* viewProjection);
  // The motion blur's velocity image: the table's velocity draws through
  // the shader "velocity".
  static void DrawVelocity(c_pinballtable& s);
  // The minigame's cabinet artwork (main thread): "gamelogo" and
  // "cabinetDiffuse2" for the six minigame ids; another id changes nothing.
  static void LoadMinigameArtwork(c_pinballtable& s);

  static void RenderCabinetTv(c_pinballtable& s, bool vr);
  static void PlaceProjection(c_pinballtable& s);
  // The post-effect chain: built once per table, then the capture quality,
  // the menu blur, the previews, the focus and the frame.
  static void BuildGlowChain(c_pinballtable& s);
  static void RenderThroughChain(c_pinballtable& s, float frameTime, bool vr);

 private:
  static void MakeGameScreen(c_pinballtable& s);
  static void ReflectGameScreen(c_pinballtable& s);
  static void RenderMinigameFrame(c_pinballtable& s, bool vr);
  static void ShowPlainTv(c_pinballtable& s);
};

}  // namespace zqv

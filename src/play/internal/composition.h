// The play screen's composition steps of RenderScreen: the cabinet's TV (the
// minigame's frame on its own target with its reflection, or the plain
// screen), the projection moved beside the open menu outside the cabinet,
// and the table through the screen's post-effect chain.
#pragma once

namespace zqv {

class c_pinballtable;

class cScreenComposition {
 public:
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

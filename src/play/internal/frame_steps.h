// The play screen's frame steps around its phases: the store input's action
// set, the lost controllers, the figures' message, the display's opacity,
// the artwork editor's step, the way out of the menus when the signed-in
// user changes and the sound listener.
#pragma once

#include <string>

namespace zqv {

class c_pinballtable;

class cFrameSteps {
 public:
  // The store input's action set for the frame.
  static const char* ChooseActionSet(const std::string& backButton, bool gameRunning, bool paused);

  static void SelectActionSets(c_pinballtable& s);
  static void NoticeLostControllers(c_pinballtable& s);
  static void DeliverFiguresMessage(c_pinballtable& s);
  static void SetDisplayOpacity(c_pinballtable& s);
  static void StepArtworkEditor(c_pinballtable& s, float dt);
  static void BackOutOfMenus(c_pinballtable& s);
  static void PlaceListener(c_pinballtable& s);
};

}  // namespace zqv

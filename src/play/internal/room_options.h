// The room and light options of the play screen: the room views that aim
// the room camera, the slider looks, each table's own light settings, and
// the binding labels' names of keys and buttons.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class c_pinballtable;

class cRoomOptions {
 public:
  // The option codes the refresher does not take itself (see the screen's
  // RefreshOptionCode); false for any other code.
  static bool RefreshOptionCode(c_pinballtable& s, int32_t code);
  // Glides the room camera to the view's markers in "env" (not in cabinet
  // mode); the camera stays without them.
  static void ShowRoomView(c_pinballtable& s, const char* view);
  // Aims the room camera at the markers "cam_" + view + "_eye" and
  // "_target" of "env" (free mode, field of view 30, follow speed 5); false,
  // the camera left, in cabinet mode or without them.
  static bool AimRoomCamera(c_pinballtable& s, const std::string& view, bool logMissing);
  // Look 0..4: its atlas in place of the other four, every dialog reloaded;
  // nothing when it is loaded already.
  static void ChangeSliderLook(c_pinballtable& s, int32_t look);
  // The table's own light settings into the option controls, and back.
  static void RestoreLight(c_pinballtable& s);
  static void SaveLight(c_pinballtable& s);
};

class cKeyLabels {
 public:
  // "NONE" for -1; "CTRL" spelled "CONTROL"; one word a line.
  static std::string KeyLabelText(int32_t key);
  static std::string GamepadLabelText(int32_t button);
  // A binding's name into a button's two labels or a text control; add puts
  // it on a new line under what the label shows.
  static void WriteLabel(const char* control, const std::string& name, bool add);
};

}  // namespace zqv

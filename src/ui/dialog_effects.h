// The one manager of the running control effects (fades, paths, scales,
// pulses, frame animations, rotations), advanced once per frame by the
// dialog update. So far the shell the framework calls into; the effect
// tables come with the image and button controls.
#pragma once

#include <string>

namespace zqv {

class cDialogBase;

class cDialogEffects {
 public:
  // Advances every running effect by the frame time.
  void Update(float frameTime);
  // Removes the control's effect of a type ("visible", "scale", ...), or
  // every effect of the control with "all".
  void Remove(cDialogBase* control, const std::string& type);
};

// The process-wide instance; never destroyed, so controls deleted late still
// reach it.
cDialogEffects& DialogEffects();

}  // namespace zqv

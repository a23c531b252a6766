// The on-screen stick for touch screens: a round frame held by the pointer
// and a knob that follows the pointer within the frame's circle. The
// deflection is offered as two values of -1 to 1 with a small dead zone.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogImage;

class cDialogJoystick : public cDialogProxy<cDialogJoystick, DIALOG_TYPE_JOYSTICK> {
 public:
  cDialogJoystick();
  explicit cDialogJoystick(const char* controlName);

  // Places the knob and computes the deflection.
  int32_t Update(float frameTime) override;
  // The frame's "down"/"press" make the stick active, "up"/"lostFocus"
  // inactive; nothing goes on to the parent.
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override;

  cDialogImage* GetFrame() const { return frame; }
  cDialogImage* GetButton() const { return button; }
  bool IsActive() const { return active; }

  cDialogImage* frame = nullptr;   // child "frame", holds the pointer
  cDialogImage* button = nullptr;  // child "button", the knob
  bool active = false;
  float valueX = 0.0f;  // -1..1, right positive
  float valueY = 0.0f;  // -1..1, down positive

 private:
  void Construct();
};

}  // namespace zqv

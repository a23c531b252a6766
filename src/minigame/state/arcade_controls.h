// The arcade controls: left, right, four actions and the up and down
// arrows, polled once a frame from the store input, the keyboard and the
// gamepad profiles into ArcadeInput; the shoot buttons' labels name the
// bound keys or buttons of the device kind used last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zqv {

// This frame's flags (0 or 1); cleared at every poll.
struct ArcadeInput {
  int32_t inputLeft = 0;
  int32_t inputRight = 0;
  int32_t inputUpHeld = 0;
  int32_t inputDownHeld = 0;
  int32_t inputUpPressed = 0;
  int32_t inputDownPressed = 0;
  int32_t inputAction1 = 0;
  int32_t inputAction2 = 0;
  int32_t inputAction3 = 0;
  int32_t inputAction4 = 0;
};

// What the polls keep from one frame to the next (the front end's run
// values hold it).
struct ArcadeSource {
  // The device kind that gave input last: 1 store input or keyboard, 2 a
  // gamepad, 4 the profile filled from the VR controllers; 0 before any.
  int32_t inputSource = 0;
  // The label set written last (1..8); -1 at start and after every run reset.
  int32_t shootLabelState = -1;
};

// What the poll reads of the input component; the game's form is over
// cXControll and the kernel's variables.
class ArcadeDevices {
 public:
  virtual ~ArcadeDevices() = default;
  virtual std::vector<int32_t> controllerHandles() = 0;
  virtual void activateActionSet(int32_t handle, const char* name) = 0;
  virtual int32_t digitalAction(const char* name) = 0;
  virtual int32_t keyState(int32_t key) = 0;
  virtual int32_t profileCount() = 0;
  // Makes the list's entry the current profile.
  virtual void selectProfile(int32_t index) = 0;
  virtual int32_t profileState() = 0;
  virtual int32_t buttonState(int32_t button) = 0;
  // Bindings: keyboard variables read as integers, gamepad ones under the
  // variable's own lock. -1 without a variable table.
  virtual int32_t keyBinding(const char* variable) = 0;
  virtual int32_t padBinding(const char* variable) = 0;
  virtual std::string keyName(int32_t key) = 0;
  virtual std::string buttonName(int32_t button) = 0;
};

// The input component of the kernel; nothing without one. The front end that
// polls it owns it (it keeps the gamepad profile list between polls).
std::unique_ptr<ArcadeDevices> makeKernelArcadeDevices();

// One poll: clears the flags, then store input, keyboard, gamepads in list
// order (the last stays current), then the shoot-button labels of the mode.
void pollArcadeInput(ArcadeDevices& devices, ArcadeInput& input, ArcadeSource& source, int32_t mode);

}  // namespace zqv

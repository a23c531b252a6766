// The simulated controllers reaching the input's VR profile through the
// device list, as the application wires them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/controll.h"
#include "vr/openvr_device.h"
#include "vr_test_support.h"

using namespace zqv;
using namespace zqv::vrtest;
namespace vrrt = zqv::platform::vr;

namespace {

// A focused window with nothing pressed.
class QuietSource final : public iInputSource {
 public:
  bool FindFocusedWindow() override { return true; }
  bool IsJoystickPresent(int32_t) override { return false; }
  std::string GetJoystickName(int32_t) override { return std::string(); }
  const unsigned char* GetJoystickButtons(int32_t, int32_t* count) override {
    *count = 0;
    return nullptr;
  }
  const float* GetJoystickAxes(int32_t, int32_t* count) override {
    *count = 0;
    return nullptr;
  }
  bool IsKeyPressed(int32_t) override { return false; }
  bool IsMouseButtonPressed(int32_t) override { return false; }
  void GetWindowSize(int32_t* width, int32_t* height) override { *width = *height = 100; }
  void GetCursorPos(double* x, double* y) override { *x = *y = 0.0; }
  void SetCursorPos(double, double) override {}
  void ShowCursor(bool) override {}
};

TEST(VRInput, TwoSimulatedControllersFeedProfile16ByTheirHand) {
  SimulatedRuntime runtime;
  DeviceRig rig;
  rig.device->SetVRDevice(std::make_unique<cXOpenVR>());
  const sControllHooks saved = cXControll::GetHooks();
  sControllHooks hooks = saved;
  hooks.vrInputOn = [](cXKernel*) { return true; };
  hooks.vrDevices = [](cXKernel* kernel, std::vector<sVRInputDevice>* out) {
    ListInputDevices(kernel->m_d3d != nullptr ? kernel->m_d3d->GetVRDevice() : nullptr, out);
  };
  cXControll::SetHooks(hooks);

  // Left: trackpad pressed at (0.25, 0.5), trigger at 0.6, the A button (7).
  vrrt::sControllerState& left = runtime->devices[1].state;
  left.packetNumber = 7;
  left.pressed = (1ull << 32) | (1ull << 7);
  left.axes[0] = {0.25f, 0.5f};
  left.axes[1] = {0.6f, 0.0f};
  // Right: the menu (1) and grip (2) buttons.
  vrrt::sControllerState& right = runtime->devices[2].state;
  right.packetNumber = 7;
  right.pressed = kVRButtonMenu | kVRButtonGrip;

  cXControll input(rig.kernel);
  input.SetInputSource(std::make_unique<QuietSource>());
  input.SetProfile(input.GetProfileSlot(kInputVrProfile));
  input.SetPadVibration(1.0f, 0.0f);
  input.Update(0.016);

  sControllerProfile* vr = input.GetProfileSlot(kInputVrProfile);
  EXPECT_EQ(vr->deviceKind, CONTROLLER_VR);
  EXPECT_EQ(vr->raw[0].x, 0.5f) << "left pad, doubled";
  EXPECT_EQ(vr->raw[0].y, -1.0f);
  EXPECT_EQ(vr->raw[2].x, 0.6f) << "left trigger";
  EXPECT_EQ(vr->raw[1].x, 0.0f) << "the right hand has no pad sample";
  input.SetProfile(vr);
  EXPECT_EQ(input.GetButtonState(GAMEPAD_LS_PRESS), INPUT_PRESSED);
  EXPECT_EQ(input.GetButtonState(GAMEPAD_A), INPUT_PRESSED);
  EXPECT_EQ(input.GetButtonState(GAMEPAD_Y), INPUT_PRESSED) << "right menu button";
  EXPECT_EQ(input.GetButtonState(GAMEPAD_RB), INPUT_PRESSED) << "right grip";
  EXPECT_EQ(input.GetButtonState(GAMEPAD_B), INPUT_UP);
  EXPECT_EQ(input.GetButtonState(GAMEPAD_RS_PRESS), INPUT_UP);

  // The profile's motors reach both controllers as one pulse each.
  auto* device = dynamic_cast<cXOpenVR*>(rig.device->GetVRDevice());
  EXPECT_EQ(device->deviceRecords[1].hapticRequest, 0.5f);
  EXPECT_EQ(device->deviceRecords[2].hapticRequest, 0.5f);
  device->updateDue = true;
  device->GetDevices(false);
  EXPECT_EQ(runtime->haptics.size(), 2u);
  cXControll::SetHooks(saved);
}

}  // namespace

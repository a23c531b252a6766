// The open editor's frame: gamepads, the store's "TxEditControls" and a VR
// controller gathered into one set of inputs, the help and its labels, the
// orbit (3D) and top (2D) cameras, and pointer 0 as press, hold and release.
#include <cmath>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/artwork_host.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/key_codes.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_pointer.h"
#include "vr/base_vr.h"

namespace zqv {

namespace {

constexpr int32_t kModifier = 2;
constexpr float kDirectionThreshold = 0.75f;
constexpr float kDegrees = 0.017453292f;

cXControll* Input() {
  cXKernel* kernel = GetKernel();
  return kernel != nullptr ? kernel->m_controll : nullptr;
}

bool Cheat() {
  cXKernel* kernel = GetKernel();
  return kernel != nullptr && kernel->HasSwitch("cheat");
}

float Positive(float degrees) {
  const float value = std::fmod(degrees, 360.0f);
  return value < 0.0f ? value + 360.0f : value;
}

}  // namespace

// ---- gathering ------------------------------------------------------------------------

void cArtworkEditorHost::gatherInput() {
  turnInput[0] = turnInput[1] = 0.0f;
  moveInput[0] = moveInput[1] = 0.0f;
  stick[0] = stick[1] = 0.0f;
  leftStick[0] = leftStick[1] = 0.0f;
  buttonFlags = 0;
  triggerHeld = 0;
  zoomButtons = 0;
  directionEdges = 0;
  cXControll* input = Input();
  if (input != nullptr) input->GetTouchPosition(0, &pointer[0], &pointer[1]);

  // The pointing hand: where its ray ends when its trigger goes down.
  vrActive = 0;
  cXD3D* device = m_editor != nullptr ? m_editor->m_d3d : nullptr;
  if (auto* headset = device != nullptr ? dynamic_cast<cXBaseVR*>(device->GetVRDevice()) : nullptr) {
    for (sVRController* controller : headset->GetDevices(true)) {
      if (controller == nullptr || !controller->connected || controller->kind != 'C') continue;
      vrActive = 1;
      const float* m = controller->pose.m;
      const VECTOR3 point{m[12] - 0.03f * m[4] + 0.02f * m[8], m[13] - 0.03f * m[5] + 0.02f * m[9],
                          m[14] - 0.03f * m[6] + 0.02f * m[10]};
      if ((controller->GetButtonState(kVRButtonTrigger) & 1) != 0) {
        triggerHeld = 1;
        ConfirmByController();
        vrPoint = point;
      }
    }
  }

  readActionSet();

  if (input != nullptr) {
    sControllerProfile* before = input->GetProfile();
    for (int32_t slot = 0; slot < kInputProfiles; ++slot) {
      input->SetProfile(input->GetProfileSlot(slot));
      if (input->GetProfileState() != CONTROLLER_JOYSTICK) continue;
      const sInputPair left = input->GetStick(GAMEPAD_LEFT_PAD);
      const sInputPair right = input->GetStick(GAMEPAD_RIGHT_PAD);
      leftStick[0] += left.x;
      leftStick[1] += left.y;
      stick[0] += right.x;
      stick[1] += right.y;
      if ((input->GetButtonState(GAMEPAD_LT) & 1) != 0) buttonFlags |= kModifier;
      if ((input->GetButtonState(GAMEPAD_LB) & 1) != 0) zoomButtons = -1;
      if ((input->GetButtonState(GAMEPAD_RB) & 1) != 0) zoomButtons = 1;
      const int32_t confirm = input->GetButtonState(GAMEPAD_A);
      if ((confirm & 2) != 0) ConfirmByController();
      if ((confirm & 1) != 0) triggerHeld = 1;
      if ((input->GetButtonState(GAMEPAD_Y) & 2) != 0) {
        helpVisible = helpVisible == 1 ? 0 : 1;
        refreshHelp();
      }
    }
    input->SetProfile(before);
  }

  int32_t bits = 0;
  if ((buttonFlags & kModifier) == 0) {
    if (stick[1] < -kDirectionThreshold) bits |= 1;
    if (stick[1] > kDirectionThreshold) bits |= 2;
    if (stick[0] < -kDirectionThreshold) bits |= 4;
    if (stick[0] > kDirectionThreshold) bits |= 8;
    if (bits != 0) gamepadActive = 1;
  }
  directionEdges = previousDirection == 0 ? bits : 0;
  previousDirection = bits;
  direction = bits;
  if ((buttonFlags & kModifier) != 0) {
    turnInput[0] = stick[0] * 20.0f;
    turnInput[1] = stick[1] * 20.0f;
  }
  moveInput[0] = leftStick[0] * 0.5f;
  moveInput[1] = leftStick[1] * 0.5f;
}

void cArtworkEditorHost::ConfirmByController() {
  controllerConfirm = 1;
  // The controller is choosing: a grid choice closes the selection menu
  // until the pointer takes over again.
  controllerChoice = 1;
}

void cArtworkEditorHost::readActionSet() {
  cXControll* input = Input();
  if (input == nullptr) return;
  for (int32_t controller : input->GetControllerIndices()) {
    input->ActivateActionSet(controller, "TxEditControls");
    const int32_t enter = input->GetDigitalAction("txEdit_enter");
    if ((enter & 2) != 0) ConfirmByController();
    if ((enter & 1) != 0) triggerHeld = 1;
    // Toggled on the press only: toggled while held it would flicker.
    if ((input->GetDigitalAction("txEdit_help") & 2) != 0) {
      helpVisible = helpVisible == 1 ? 0 : 1;
      refreshHelp();
    }
    if ((input->GetDigitalAction("txEdit_zoomin") & 1) != 0) zoomButtons = -1;
    if ((input->GetDigitalAction("txEdit_zoomout") & 1) != 0) zoomButtons = 1;
    if ((input->GetDigitalAction("txEdit_select") & 1) != 0) buttonFlags |= kModifier;
    const sInputPair left = input->GetAnalogAction("txEdit_axisL");
    const sInputPair right = input->GetAnalogAction("txEdit_axisR");
    leftStick[0] += left.x;
    leftStick[1] += left.y;
    stick[0] += right.x;
    stick[1] += right.y;
  }
}

void cArtworkEditorHost::refreshHelp() {
  // Labels 1 and 2 serve the gamepad (full and short help), 3 and 4 the rest.
  const int32_t shown = (gamepadActive != 0 ? 1 : 3) + (helpVisible == 1 ? 0 : 1);
  for (int32_t k = 1; k <= 4; ++k) {
    const std::string name = "editHelp_label" + std::to_string(k);
    if (cDialogBase* label = FindDialogText(name.c_str())) label->SetVisible(k == shown, true);
  }
}

// ---- the frame --------------------------------------------------------------------------

void cArtworkEditorHost::Update(float seconds) {
  if (m_editor == nullptr || !active) return;
  cEditor2& editor = *m_editor;
  cXControll* input = Input();
  gatherInput();
  if (input != nullptr && input->GetKeyState(kKeyH) == INPUT_RELEASED) {
    helpVisible = helpVisible == 1 ? 0 : 1;
    refreshHelp();
  }
  if ((buttonFlags & kModifier) == 0 && editor.tool == "select_poly") {
    VECTOR3 right, forward;
    cameraGroundAxes(right, forward);
    if (directionEdges != 0) editor.selectInDirection({stick[0], stick[1], 0.0f}, right, forward);
  }
  if (loadPending != 0) {
    LoadSlot();
    loadPending = 0;
  }
  editor.elapsed += editor.m_clock != nullptr ? editor.m_clock->GetElapsedTime() : seconds;
  if (editor.view3d != 0 && editor.m_manCamera != nullptr) editor.m_manCamera->SetFov(editor.fov3d);
  updateCamera(seconds);
  const sPointerEvents events = readPointer();
  updateEditModes(events, seconds);
  updateCoinLabels();
  // The frame's panels; the draw keys and their values start again.
  editor.updatePanels(seconds);
}

void cArtworkEditorHost::updateCamera(float seconds) {
  cEditor2& editor = *m_editor;
  cManCamera* camera = editor.m_manCamera;
  if (camera == nullptr) return;
  if (m_tableView == nullptr) SetupEditCamera();
  cXControll* input = Input();
  float pitch = Positive(cameraAngles[0]);
  float yaw = Positive(cameraAngles[1]);
  cameraAngles[0] = pitch;
  cameraAngles[1] = yaw;
  if (input != nullptr && input->IsMouseButtonDown(1)) {
    const float width = editor.m_d3d != nullptr ? static_cast<float>(editor.m_d3d->GetWidth()) : 1.0f;
    const float height = editor.m_d3d != nullptr ? static_cast<float>(editor.m_d3d->GetHeight()) : 1.0f;
    const sInputPair moved = input->GetPointerDelta();
    pitch += moved.y * height * 0.2f;
    yaw -= moved.x * width * 0.2f;
  }
  cameraAngles[0] = pitch - turnInput[1] * 0.2f;
  cameraAngles[1] = yaw + turnInput[0] * 0.2f;

  if (input != nullptr) {
    if (input->IsKeyDown(kKeyW)) moveInput[1] -= 1.0f;
    if (input->IsKeyDown(kKeyS)) moveInput[1] += 1.0f;
    if (input->IsKeyDown(kKeyA)) moveInput[0] -= 1.0f;
    if (input->IsKeyDown(kKeyD)) moveInput[0] += 1.0f;
  }
  const bool cheat = Cheat();
  float vertical = 0.0f;
  if (cheat && input != nullptr) {
    if (input->IsKeyDown(kKeypadMinus)) vertical = -1.0f;
    if (input->IsKeyDown(kKeypadPlus)) vertical += 1.0f;
  }
  const sInputPair wheel = input != nullptr ? input->GetMouseState() : sInputPair{};
  const bool view3d = editor.view3d != 0;
  if (view3d) vertical = vertical - wheel.y * 0.3f - static_cast<float>(zoomButtons) * 0.1f;

  const float p = cameraAngles[0] * kDegrees;
  const float y = cameraAngles[1] * kDegrees;
  const float forward = moveInput[1];
  const float sideways = moveInput[0];
  const float halfPi = 1.5707964f;
  VECTOR3 step{-std::cos(p) * std::sin(-y) * forward - std::cos(p) * std::sin(-y + halfPi) * sideways, vertical,
               std::cos(p) * std::cos(y) * forward - std::cos(p) * std::cos(y + halfPi) * sideways};
  const float length = step.x * step.x + step.y * step.y + step.z * step.z;
  if (length > 1e-30f) step = step.Scale(1.0f / std::sqrt(length));
  cameraTarget[0] += step.x * seconds * 100.0f;
  cameraTarget[1] += step.y * seconds * 100.0f;
  cameraTarget[2] += step.z * seconds * 100.0f;

  const float top = view3d ? 180.0f : 200.0f;
  if (cameraTarget[1] < 130.0f) cameraTarget[1] = 130.0f;
  if (cameraTarget[1] > top) cameraTarget[1] = top;
  if (!cheat) {
    cameraTarget[0] = clampFloat(cameraTarget[0], -114.68f, 114.68f);
    cameraTarget[2] = clampFloat(cameraTarget[2], -196.0f, 32.67f);
    cameraAngles[0] = clampFloat(cameraAngles[0], 105.0f, 180.0f);
    float turned = cameraAngles[1];
    if (turned < 180.0f) turned += 360.0f;
    cameraAngles[1] = clampFloat(turned, 285.0f, 435.0f) - 360.0f;
  }
  const VECTOR3 point{cameraTarget[0], cameraTarget[1], cameraTarget[2]};
  if (!view3d) {
    cameraAngles[1] = 0.0f;
    cameraAngles[0] = 95.0f;
    camera->SetEyeInput({point.x, point.y + 1100.0f, point.z});
    camera->SetTargetInput({point.x, point.y - 100.0f, point.z});
    editor.scale2d = clampFloat(editor.scale2d - wheel.y * 0.1f - static_cast<float>(zoomButtons) * 0.08f, 1.0f, 6.0f);
    camera->SetFov(editor.scale2d);
    camera->Snap();
  } else {
    camera->SetPitch(cameraAngles[0]);
    camera->SetYaw(cameraAngles[1]);
    camera->SetEyeInput(point);
    camera->SetFollowSpeed(150.0f, 30.0f);
  }
  camera->Update(seconds);
}

cArtworkEditorHost::sPointerEvents cArtworkEditorHost::readPointer() {
  sPointerEvents events;
  sArtworkUpdateState& state = updateState;
  cXControll* input = Input();
  if (pressConsumed == 0) {
    for (int32_t id = 0; id < kInputTouches; ++id) {
      if (IsDialogPointerCaptured(id, true)) state.pointerCaptured = 1;
    }
  }
  const int32_t touch = input != nullptr ? input->GetTouchState(0) : 0;
  auto read = [&] {
    if (input != nullptr) input->GetTouchPosition(0, &events.position[0], &events.position[1]);
  };
  if (state.pointerCaptured == 0) {
    if ((touch & 1) != 0) {
      read();
      events.held = 1;
    }
    if ((touch & 2) != 0) {
      read();
      state.lastPress[0] = events.position[0];
      state.lastPress[1] = events.position[1];
      events.pressed = 1;
      events.held = 1;
    }
  }
  if ((touch & 4) != 0) {
    read();
    if (pressConsumed == 0 && state.pointerCaptured == 0) {
      events.released = 1;
    } else {
      // A control's or a panel placement's release: not the playfield's.
      state.pointerCaptured = 0;
      pressConsumed = 0;
      events.released = 0;
      events.placementRelease = 1;
    }
  }
  if (events.held != 0) {
    gamepadActive = 0;
    controllerChoice = 0;
  }
  if (gamepadActive != state.helpSeenGamepad) {
    state.helpSeenGamepad = gamepadActive;
    refreshHelp();
  }
  return events;
}

}  // namespace zqv

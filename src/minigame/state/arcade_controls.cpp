#include "minigame/state/arcade_controls.h"

#include <memory>

#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "minigame/ui_helpers/front_end_helpers.h"

namespace zqv {

namespace {

constexpr int32_t kHeld = 1;
constexpr int32_t kWentDown = 2;
constexpr int32_t kUpArrow = 265;
constexpr int32_t kDownArrow = 264;

// One control's bindings; the gamepad defaults live with the option pages.
struct Binding {
  const char* key;
  const char* keyAlt;
  const char* pad;
  const char* padAlt;
  int32_t ArcadeInput::*flag;
};

const Binding kLeft = {"KEY_cnt_left_arcade", "KEY_cnt_left_arcade_alt", "KEY_cnt_gamepad_left_arcade",
                       "KEY_cnt_gamepad_left_arcade_alt", &ArcadeInput::inputLeft};
const Binding kRight = {"KEY_cnt_right_arcade", "KEY_cnt_right_arcade_alt", "KEY_cnt_gamepad_right_arcade",
                        "KEY_cnt_gamepad_right_arcade_alt", &ArcadeInput::inputRight};
const Binding kActions[4] = {
    {"KEY_cnt_action1_arcade", "KEY_cnt_action1_arcade_alt", "KEY_cnt_gamepad_action1_arcade",
     "KEY_cnt_gamepad_action1_arcade_alt", &ArcadeInput::inputAction1},
    {"KEY_cnt_action2_arcade", "KEY_cnt_action2_arcade_alt", "KEY_cnt_gamepad_action2_arcade",
     "KEY_cnt_gamepad_action2_arcade_alt", &ArcadeInput::inputAction2},
    {"KEY_cnt_action3_arcade", "KEY_cnt_action3_arcade_alt", "KEY_cnt_gamepad_action3_arcade",
     "KEY_cnt_gamepad_action3_arcade_alt", &ArcadeInput::inputAction3},
    {"KEY_cnt_action4_arcade", "KEY_cnt_action4_arcade_alt", "KEY_cnt_gamepad_action4_arcade",
     "KEY_cnt_gamepad_action4_arcade_alt", &ArcadeInput::inputAction4},
};

constexpr const char* kStoreActions[6] = {"arcade_left",     "arcade_right",    "arcade_action_1",
                                          "arcade_action_2", "arcade_action_3", "arcade_action_4"};
constexpr int32_t ArcadeInput::*kStoreFlags[6] = {&ArcadeInput::inputLeft,    &ArcadeInput::inputRight,
                                                  &ArcadeInput::inputAction1, &ArcadeInput::inputAction2,
                                                  &ArcadeInput::inputAction3, &ArcadeInput::inputAction4};

// The VR profile's fixed layout: primary and fallback button per control.
struct FixedButtons {
  int32_t primary, fallback;
  int32_t ArcadeInput::*flag;
  int32_t bit;
};
constexpr FixedButtons kVrLayout[6] = {
    {19, 23, &ArcadeInput::inputLeft, kHeld},      {20, 24, &ArcadeInput::inputRight, kHeld},
    {4, 8, &ArcadeInput::inputAction1, kWentDown}, {5, 10, &ArcadeInput::inputAction2, kWentDown},
    {6, 9, &ArcadeInput::inputAction3, kWentDown}, {7, 11, &ArcadeInput::inputAction4, kWentDown},
};

// The labels of actions 1 to 4 by mode, with the keyboard's label state
// (the gamepad's is one more).
struct LabelSet {
  int32_t mode;
  int32_t keyboardState;
  const char* labels[4];
};
constexpr LabelSet kLabelSets[4] = {
    {1, 1, {"shoot4_text1", "shoot1_text1", "shoot3_text1", "shoot2_text1"}},
    {2, 3, {"shoot1_text1b", "shoot4_text1b", "shoot2_text1b", "shoot6_text1b"}},
    {5, 5, {"shoot1_text1", "shoot2_text1", nullptr, nullptr}},
    {7, 7, {"shoot1_text1b", "shoot4_text1b", "shoot2_text1b", "shoot6_text1b"}},
};

bool keyHas(ArcadeDevices& devices, const char* variable, int32_t bit) {
  const int32_t key = devices.keyBinding(variable);
  return key >= 0 && (devices.keyState(key) & bit) != 0;
}

// A negative binding is unbound: asking the input component for it would
// read button 0 (D-pad up), which the input component clamps it to.
bool padHas(ArcadeDevices& devices, const char* variable, int32_t bit) {
  const int32_t button = devices.padBinding(variable);
  return button >= 0 && (devices.buttonState(button) & bit) != 0;
}

void writeLabels(ArcadeDevices& devices, ArcadeSource& source, int32_t mode) {
  if (source.inputSource != 1 && source.inputSource != 2) return;
  for (const LabelSet& set : kLabelSets) {
    if (set.mode != mode) continue;
    const int32_t state = set.keyboardState + (source.inputSource == 2 ? 1 : 0);
    if (state == source.shootLabelState) return;
    source.shootLabelState = state;
    for (int32_t i = 0; i < 4; ++i) {
      if (set.labels[i] == nullptr) continue;
      const std::string name = source.inputSource == 1 ? devices.keyName(devices.keyBinding(kActions[i].key))
                                                       : devices.buttonName(devices.padBinding(kActions[i].pad));
      setLabelText(set.labels[i], name);
    }
    return;
  }
}

class KernelArcadeDevices final : public ArcadeDevices {
 public:
  std::vector<int32_t> controllerHandles() override {
    cXControll* input = GetKernel()->m_controll;
    return input != nullptr ? input->GetControllerIndices() : std::vector<int32_t>();
  }
  void activateActionSet(int32_t handle, const char* name) override {
    if (cXControll* input = GetKernel()->m_controll) input->ActivateActionSet(handle, name);
  }
  int32_t digitalAction(const char* name) override {
    cXControll* input = GetKernel()->m_controll;
    return input != nullptr ? input->GetDigitalAction(name) : 0;
  }
  int32_t keyState(int32_t key) override {
    cXControll* input = GetKernel()->m_controll;
    return input != nullptr ? input->GetKeyState(key) : 8;
  }
  int32_t profileCount() override {
    cXControll* input = GetKernel()->m_controll;
    if (input == nullptr) return 0;
    profiles = input->GetConnectedProfiles();
    return static_cast<int32_t>(profiles.size());
  }
  void selectProfile(int32_t index) override {
    cXControll* input = GetKernel()->m_controll;
    if (input != nullptr && index >= 0 && index < static_cast<int32_t>(profiles.size())) {
      input->SetProfile(profiles[static_cast<size_t>(index)]);
    }
  }
  int32_t profileState() override {
    cXControll* input = GetKernel()->m_controll;
    return input != nullptr ? input->GetProfileState() : 4;
  }
  int32_t buttonState(int32_t button) override {
    cXControll* input = GetKernel()->m_controll;
    return input != nullptr ? input->GetButtonState(button) : 8;
  }
  int32_t keyBinding(const char* variable) override {
    cVariableTable* variables = GetKernel()->m_variableTable;
    return variables != nullptr ? variables->GetCopy(variable)->GetInt() : -1;
  }
  int32_t padBinding(const char* variable) override {
    cVariableTable* variables = GetKernel()->m_variableTable;
    if (variables == nullptr) return -1;
    cVariableData data;
    variables->GetCopy(variable)->peek(data, VAR_INT);
    return static_cast<int32_t>(data.value.i);
  }
  std::string keyName(int32_t key) override { return cXControll::GetKeyName(key); }
  std::string buttonName(int32_t button) override { return cXControll::GetGamepadButtonName(button); }

 private:
  std::vector<sControllerProfile*> profiles;
};

}  // namespace

std::unique_ptr<ArcadeDevices> makeKernelArcadeDevices() { return std::make_unique<KernelArcadeDevices>(); }

void pollArcadeInput(ArcadeDevices& devices, ArcadeInput& input, ArcadeSource& source, int32_t mode) {
  input = ArcadeInput{};
  for (int32_t handle : devices.controllerHandles()) {
    devices.activateActionSet(handle, "ArcadeControls");
    for (int32_t i = 0; i < 6; ++i) {
      if (devices.digitalAction(kStoreActions[i]) == 0) continue;
      input.*kStoreFlags[i] = 1;
      source.inputSource = 1;
    }
  }

  // Keyboard: primary, else alternative, each variable read at its use.
  for (const Binding* binding : {&kLeft, &kRight}) {
    if (keyHas(devices, binding->key, kHeld) || keyHas(devices, binding->keyAlt, kHeld)) {
      input.*binding->flag = 1;
      source.inputSource = 1;
    }
  }
  const struct {
    int32_t key, bit;
    int32_t ArcadeInput::*flag;
  } arrows[4] = {{kUpArrow, kWentDown, &ArcadeInput::inputUpPressed},
                 {kDownArrow, kWentDown, &ArcadeInput::inputDownPressed},
                 {kUpArrow, kHeld, &ArcadeInput::inputUpHeld},
                 {kDownArrow, kHeld, &ArcadeInput::inputDownHeld}};
  for (const auto& arrow : arrows) {
    if ((devices.keyState(arrow.key) & arrow.bit) == 0) continue;
    input.*arrow.flag = 1;
    source.inputSource = 1;
  }
  for (const Binding& action : kActions) {
    if (keyHas(devices, action.key, kWentDown) || keyHas(devices, action.keyAlt, kWentDown)) {
      input.*action.flag = 1;
      source.inputSource = 1;
    }
  }

  // Gamepads in list order.
  const int32_t profiles = devices.profileCount();
  for (int32_t p = 0; p < profiles; ++p) {
    devices.selectProfile(p);
    const int32_t state = devices.profileState();
    if (state == 1) {
      for (const Binding* binding : {&kLeft, &kRight}) {
        if (padHas(devices, binding->pad, kHeld) || padHas(devices, binding->padAlt, kHeld)) {
          input.*binding->flag = 1;
          source.inputSource = 2;
        }
      }
      for (const Binding& action : kActions) {
        if (padHas(devices, action.pad, kWentDown) || padHas(devices, action.padAlt, kWentDown)) {
          input.*action.flag = 1;
          source.inputSource = 2;
        }
      }
    } else if (state == 3) {
      for (const FixedButtons& fixed : kVrLayout) {
        if ((devices.buttonState(fixed.primary) & fixed.bit) == 0 &&
            (devices.buttonState(fixed.fallback) & fixed.bit) == 0) {
          continue;
        }
        input.*fixed.flag = 1;
        source.inputSource = 4;
      }
    }
  }
  writeLabels(devices, source, mode);
}

}  // namespace zqv

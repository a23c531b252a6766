// The arcade controls' poll over a fake input component: store actions,
// key bindings and their alternatives, gamepad profiles, the VR layout and
// the shoot-button labels.
#include "minigame/state/arcade_controls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "minigame/state/run_values.h"

using namespace zqv;

namespace {

// Keys and buttons held by name of frame: a key pressed in a frame reads 3,
// held on 1, released 8.
struct FakeDevices final : ArcadeDevices {
  std::vector<int32_t> controllerHandles() override { return handles; }
  void activateActionSet(int32_t, const char* name) override { activated.push_back(name); }
  int32_t digitalAction(const char* name) override { return actions.count(name) != 0 ? actions[name] : 0; }
  int32_t keyState(int32_t key) override { return keys.count(key) != 0 ? keys[key] : 8; }
  int32_t profileCount() override { return static_cast<int32_t>(profileStates.size()); }
  void selectProfile(int32_t index) override { current = index; }
  int32_t profileState() override { return profileStates[static_cast<size_t>(current)]; }
  int32_t buttonState(int32_t button) override {
    asked.push_back(button);
    auto& held = buttons[current];
    return held.count(button) != 0 ? held[button] : 8;
  }
  int32_t keyBinding(const char* variable) override { return bindings.count(variable) != 0 ? bindings[variable] : -1; }
  int32_t padBinding(const char* variable) override { return keyBinding(variable); }
  std::string keyName(int32_t key) override { return "key" + std::to_string(key); }
  std::string buttonName(int32_t button) override { return "pad" + std::to_string(button); }

  std::vector<int32_t> handles;
  std::vector<std::string> activated;
  std::map<std::string, int32_t> actions;
  std::map<int32_t, int32_t> keys;
  std::vector<int32_t> profileStates;
  std::map<int32_t, std::map<int32_t, int32_t>> buttons;
  std::vector<int32_t> asked;
  std::map<std::string, int32_t> bindings = {
      {"KEY_cnt_left_arcade", 263},           {"KEY_cnt_right_arcade", 262},
      {"KEY_cnt_action1_arcade", 49},         {"KEY_cnt_action2_arcade", 50},
      {"KEY_cnt_action3_arcade", 51},         {"KEY_cnt_action4_arcade", 52},
      {"KEY_cnt_gamepad_left_arcade", 19},    {"KEY_cnt_gamepad_right_arcade", 20},
      {"KEY_cnt_gamepad_action1_arcade", 10}, {"KEY_cnt_gamepad_action2_arcade", 8},
      {"KEY_cnt_gamepad_action3_arcade", 9},  {"KEY_cnt_gamepad_action4_arcade", 11}};
  int32_t current = 0;
};

}  // namespace

TEST(ArcadeControls, ActionKeysFireOnceAndStoreActionsEveryFrame) {
  ArcadeSource source;
  FakeDevices devices;
  ArcadeInput input;
  const int32_t keyStates[3] = {3, 1, 1};
  for (int32_t frame = 0; frame < 3; ++frame) {
    devices.keys[49] = keyStates[frame];
    pollArcadeInput(devices, input, source, 3);
    EXPECT_EQ(input.inputAction1, frame == 0 ? 1 : 0) << "frame " << frame;
  }
  devices.keys.clear();
  devices.handles = {7};
  devices.actions["arcade_action_2"] = 1;
  for (int32_t frame = 0; frame < 3; ++frame) {
    pollArcadeInput(devices, input, source, 3);
    EXPECT_EQ(input.inputAction2, 1) << "frame " << frame;
  }
  EXPECT_EQ(devices.activated.back(), "ArcadeControls");
  EXPECT_EQ(source.inputSource, 1);

  // Primary and alternative of one control held: one flag; the
  // alternative alone keeps it.
  devices.handles.clear();
  devices.bindings["KEY_cnt_left_arcade_alt"] = 65;
  devices.keys = {{263, 1}, {65, 1}};
  pollArcadeInput(devices, input, source, 3);
  EXPECT_EQ(input.inputLeft, 1);
  devices.keys = {{65, 1}};
  pollArcadeInput(devices, input, source, 3);
  EXPECT_EQ(input.inputLeft, 1);
  EXPECT_EQ(input.inputRight, 0);
  devices.keys = {{265, 3}};
  pollArcadeInput(devices, input, source, 3);
  EXPECT_EQ(input.inputUpPressed + input.inputUpHeld, 2) << "the arrows are fixed keys";
}

TEST(ArcadeControls, UnsetAndUnboundBindingsGiveNothing) {
  ArcadeSource source;
  FakeDevices devices;
  ArcadeInput input;
  for (int32_t unset : {-1, -2}) {
    devices.bindings["KEY_cnt_action1_arcade"] = unset;
    devices.bindings["KEY_cnt_gamepad_action1_arcade"] = unset;
    devices.keys = {{0, 3}};
    devices.profileStates = {1};
    devices.buttons[0] = {{0, 3}};  // D-pad up: where an unset binding would read
    devices.asked.clear();
    pollArcadeInput(devices, input, source, 3);
    EXPECT_EQ(input.inputAction1, 0) << unset;
    for (int32_t button : devices.asked) EXPECT_GE(button, 1) << "nothing asked for a negative binding";
  }
  EXPECT_EQ(source.inputSource, 0);
}

TEST(ArcadeControls, GamepadsAndTheVrLayoutSetTheirSource) {
  ArcadeSource source;
  FakeDevices devices;
  ArcadeInput input;
  devices.profileStates = {4, 3};
  devices.buttons[1] = {{5, 3}, {23, 1}};
  pollArcadeInput(devices, input, source, 1);
  EXPECT_EQ(input.inputAction2, 1) << "B";
  EXPECT_EQ(input.inputLeft, 1) << "right stick left, the fallback";
  EXPECT_EQ(source.inputSource, 4);
  EXPECT_EQ(source.shootLabelState, -1) << "no labels for the VR profile";
  EXPECT_EQ(devices.current, 1) << "the last profile stays current";
}

TEST(ArcadeControls, LabelsFollowTheDeviceKindInModesWithLabels) {
  ArcadeSource source;
  FakeDevices devices;
  ArcadeInput input;
  devices.profileStates = {1};
  // Modes 3, 4 and 6 never write labels.
  for (int32_t mode : {3, 4, 6}) {
    devices.keys = {{49, 3}};
    pollArcadeInput(devices, input, source, mode);
    EXPECT_EQ(source.shootLabelState, -1) << mode;
  }
  devices.keys = {{49, 3}};
  pollArcadeInput(devices, input, source, 1);
  EXPECT_EQ(source.shootLabelState, 1);
  devices.keys.clear();
  devices.buttons[0] = {{8, 3}};
  pollArcadeInput(devices, input, source, 1);
  EXPECT_EQ(source.inputSource, 2);
  EXPECT_EQ(source.shootLabelState, 2) << "gamepad names now";
  devices.buttons[0].clear();
  pollArcadeInput(devices, input, source, 1);
  EXPECT_EQ(source.shootLabelState, 2) << "no input: the kind stays";
  devices.keys = {{263, 1}};
  pollArcadeInput(devices, input, source, 1);
  EXPECT_EQ(source.shootLabelState, 1) << "and back to key names";
  source.shootLabelState = -1;  // a run reset
  pollArcadeInput(devices, input, source, 1);
  EXPECT_EQ(source.shootLabelState, 1) << "the first input after a reset rewrites them";
}

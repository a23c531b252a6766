#include "kernel/controll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/kernel_components.h"
#include "kernel/window.h"
#include "math/matrix.h"
#include "platform/gamepad.h"
#include "platform/store_client.h"

using namespace zqv;

namespace {

const char* const kFixture = R"(<?xml version="1.0"?>
<controllers>
  <device>
    <name>Gamepad One</name>
    <platform>linux</platform>
    <A digital="9"/>
  </device>
  <device>
    <name>gamepad</name>
    <platform>ps4</platform>
    <platform>win32</platform>
    <A digital="2"/>
    <B digital="x"/>
    <START/>
    <UP digital="3"/>
    <UP digital="4"/>
    <LEFT_PAD analogX="1" analogY="-2"/>
    <RIGHT_PAD analogX="3"/>
    <LEFT_TRIGGER digital="7" analogX="5" analogY="5"/>
    <left digital="1"/>
    <TRIGGER digital="8"/>
  </device>
  <pad><name>ignored</name></pad>
</controllers>)";

// The window system as the update sees it, set by each test.
struct sFakeWindowSystem {
  bool focused = true;
  std::map<int32_t, std::string> joysticks;  // number -> name
  std::vector<unsigned char> buttons = std::vector<unsigned char>(12, 0);
  std::vector<float> axes = std::vector<float>(6, 0.0f);
  std::vector<int32_t> keys;
  bool mouse[3] = {false, false, false};
  int32_t width = 100;
  int32_t height = 100;
  double cursorX = 0.0;
  double cursorY = 0.0;
  bool cursorShown = true;
  int32_t recentred = 0;
};

class cFakeSource final : public iInputSource {
 public:
  explicit cFakeSource(sFakeWindowSystem* system) : m_system(system) {}
  bool FindFocusedWindow() override { return m_system->focused; }
  bool IsJoystickPresent(int32_t joystick) override { return m_system->joysticks.count(joystick) != 0; }
  std::string GetJoystickName(int32_t joystick) override { return m_system->joysticks[joystick]; }
  const unsigned char* GetJoystickButtons(int32_t, int32_t* count) override {
    *count = static_cast<int32_t>(m_system->buttons.size());
    return m_system->buttons.data();
  }
  const float* GetJoystickAxes(int32_t, int32_t* count) override {
    *count = static_cast<int32_t>(m_system->axes.size());
    return m_system->axes.data();
  }
  bool IsKeyPressed(int32_t key) override {
    for (int32_t k : m_system->keys) {
      if (k == key) return true;
    }
    return false;
  }
  bool IsMouseButtonPressed(int32_t button) override { return m_system->mouse[button]; }
  void GetWindowSize(int32_t* width, int32_t* height) override {
    *width = m_system->width;
    *height = m_system->height;
  }
  void GetCursorPos(double* x, double* y) override {
    *x = m_system->cursorX;
    *y = m_system->cursorY;
  }
  void SetCursorPos(double x, double y) override {
    m_system->cursorX = x;
    m_system->cursorY = y;
    ++m_system->recentred;
  }
  void ShowCursor(bool shown) override { m_system->cursorShown = shown; }

 private:
  sFakeWindowSystem* m_system;
};

bool LoadFixture(const char* name, std::string* text) {
  if (std::string(name) != "controller.xml") return false;
  *text = kFixture;
  return true;
}

// An input component over a fake window system, reading the fixture.
struct InputRig {
  cXKernel kernel;
  sFakeWindowSystem system;
  std::unique_ptr<cXControll> input;

  InputRig() {
    kernel.Hooks().loadTextFile = &LoadFixture;
    input = std::make_unique<cXControll>(&kernel);
    input->SetInputSource(std::make_unique<cFakeSource>(&system));
  }
  // Runs one update and selects joystick 0's profile for reading.
  void Frame(double seconds = 0.016) {
    input->Update(seconds);
    input->SetProfile(input->GetProfileSlot(0));
  }
};

TEST(ControllerXml, FixtureGivesTheMappingsInFileOrder) {
  std::vector<sControllerDevice> devices;
  ASSERT_TRUE(ReadControllerDevices(kFixture, &devices));
  ASSERT_EQ(devices.size(), 2u) << "only <device> children of the root count";
  EXPECT_EQ(devices[0].names, std::vector<std::string>{"GAMEPAD ONE"});
  EXPECT_EQ(devices[0].platforms, std::vector<std::string>{"linux"});

  const sControllerDevice& pad = devices[1];
  EXPECT_EQ(pad.platforms, (std::vector<std::string>{"ps4", "win32"}));
  struct Digital {
    int32_t control, button;
  };
  // B with a non-integer, START without attribute, "left" (case) and TRIGGER add nothing.
  const Digital digital[] = {{GAMEPAD_A, 2}, {GAMEPAD_UP, 3}, {GAMEPAD_UP, 4}, {GAMEPAD_LT, 7}};
  ASSERT_EQ(pad.digital.size(), std::size(digital));
  for (size_t i = 0; i < std::size(digital); ++i) {
    EXPECT_EQ(pad.digital[i].control, digital[i].control) << "mapping " << i;
    EXPECT_EQ(pad.digital[i].button, digital[i].button) << "mapping " << i;
  }
  // RIGHT_PAD without analogY adds nothing; the trigger maps both ways.
  ASSERT_EQ(pad.analog.size(), 2u);
  EXPECT_EQ(pad.analog[0].control, GAMEPAD_LEFT_PAD);
  EXPECT_EQ(pad.analog[0].axisX, 1);
  EXPECT_EQ(pad.analog[0].axisY, -2);
  EXPECT_EQ(pad.analog[1].control, GAMEPAD_LEFT_TRIGGER);
  EXPECT_EQ(pad.analog[1].axisX, 5);
  EXPECT_EQ(pad.analog[1].axisY, 5);
}

TEST(ControllerXml, BrokenOrMissingFilesGiveNoDevices) {
  std::vector<sControllerDevice> devices;
  EXPECT_FALSE(ReadControllerDevices("<controllers><device>", &devices));
  EXPECT_FALSE(ReadControllerDevices("", &devices));
  EXPECT_TRUE(devices.empty());

  cXKernel kernel;  // no file layer: the file counts as missing
  cXControll input(&kernel);
  EXPECT_TRUE(input.IsInitialised());
  EXPECT_TRUE(input.GetDevices().empty());
}

TEST(InputUpdate, JoystickIsMappedByNameAndDesktopPlatform) {
  InputRig rig;
  ASSERT_EQ(rig.input->GetDevices().size(), 2u);
  // "Gamepad One" lists only "linux", so the second device maps this pad.
  rig.system.joysticks[0] = "Wireless Gamepad One 3";
  rig.system.buttons[1] = 1;  // button 2 -> A
  rig.system.buttons[8] = 1;  // button 9 would be A of the first device
  rig.system.axes = {0.9f, 0.9f, 0.0f, 0.0f, -1.0f, 0.0f};
  rig.Frame();
  EXPECT_EQ(rig.input->GetProfileState(), CONTROLLER_JOYSTICK);
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_A), INPUT_PRESSED);
  // Axis 2 is inverted for the left pad's y.
  const sInputPair stick = rig.input->GetStick(GAMEPAD_LEFT_PAD);
  EXPECT_NEAR(stick.x, 0.7071f, 1e-3f);
  EXPECT_NEAR(stick.y, -0.7071f, 1e-3f);
  ASSERT_EQ(rig.input->GetConnectedProfiles().size(), 1u);
  EXPECT_EQ(rig.input->GetConnectedProfiles()[0]->deviceId, 0);

  rig.system.joysticks.clear();
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_A), INPUT_RELEASED) << "an unplugged pad lets go";
  EXPECT_EQ(rig.input->GetStick(GAMEPAD_LEFT_PAD).x, 0.0f);
  EXPECT_TRUE(rig.input->GetConnectedProfiles().empty());
}

TEST(InputUpdate, ButtonStatesOverPressHoldAndRelease) {
  InputRig rig;
  rig.system.joysticks[0] = "GAMEPAD";
  const struct {
    bool down;
    int32_t state;
  } frames[] = {{false, INPUT_UP},       {true, INPUT_PRESSED}, {true, INPUT_HELD},    {true, INPUT_HELD},
                {false, INPUT_RELEASED}, {false, INPUT_UP},     {true, INPUT_PRESSED}, {false, INPUT_RELEASED}};
  int32_t frame = 0;
  for (const auto& f : frames) {
    rig.system.buttons[1] = f.down ? 1 : 0;
    rig.system.keys = f.down ? std::vector<int32_t>{65} : std::vector<int32_t>{};
    rig.system.mouse[1] = f.down;
    rig.Frame();
    EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_A), f.state) << "pad, frame " << frame;
    EXPECT_EQ(rig.input->GetKeyState(65), f.state) << "key, frame " << frame;
    EXPECT_EQ(rig.input->IsKeyDown(65), f.down) << "key, frame " << frame;
    EXPECT_EQ(rig.input->GetMouseButtonState(1), f.state) << "mouse, frame " << frame;
    ++frame;
  }
}

// The window's key events of one gap between two updates, and the states
// the key then reads frame by frame. The window reads the key as it is
// after the last event.
TEST(InputUpdate, WindowKeyEventsBetweenFramesEachShowForAFrame) {
  constexpr int32_t kKey = 65;
  struct Case {
    const char* what;
    bool heldBefore;
    std::vector<bool> events;  // true a press, false a release
    std::vector<int32_t> states;
  };
  const Case cases[] = {
      {"a tap", false, {true, false}, {INPUT_PRESSED, INPUT_RELEASED, INPUT_UP}},
      {"two taps",
       false,
       {true, false, true, false},
       {INPUT_PRESSED, INPUT_RELEASED, INPUT_PRESSED, INPUT_RELEASED, INPUT_UP}},
      {"a press that stays", false, {true}, {INPUT_PRESSED, INPUT_HELD, INPUT_HELD}},
      {"a held key let go and pressed again", true, {false, true}, {INPUT_RELEASED, INPUT_PRESSED, INPUT_HELD}},
      {"a held key let go", true, {false}, {INPUT_RELEASED, INPUT_UP}},
  };
  for (const Case& c : cases) {
    InputRig rig;
    if (c.heldBefore) {
      rig.system.keys = {kKey};
      rig.Frame();
      rig.Frame();
      ASSERT_EQ(rig.input->GetKeyState(kKey), INPUT_HELD) << c.what;
    }
    for (bool pressed : c.events) rig.input->QueueKeyEvent(kKey, pressed);
    rig.system.keys.clear();
    if (c.events.back()) rig.system.keys = {kKey};
    for (size_t frame = 0; frame < c.states.size(); ++frame) {
      rig.Frame();
      EXPECT_EQ(rig.input->GetKeyState(kKey), c.states[frame]) << c.what << ", frame " << frame;
      EXPECT_EQ(rig.input->IsKeyDown(kKey), (c.states[frame] & 1) != 0) << c.what << ", frame " << frame;
    }
  }

  // Losing the focus drops the events with the keys; codes out of range
  // are ignored.
  InputRig rig;
  rig.input->QueueKeyEvent(kKey, true);
  rig.input->QueueKeyEvent(kKey, false);
  rig.input->QueueKeyEvent(-1, true);
  rig.input->QueueKeyEvent(kInputKeys, true);
  rig.system.focused = false;
  rig.Frame();
  rig.system.focused = true;
  rig.Frame();
  EXPECT_EQ(rig.input->GetKeyState(kKey), INPUT_UP);
}

TEST(InputUpdate, TapInsideOneFrameIsSeenOnce) {
  InputRig rig;
  // A key and a mouse button pressed and let go between two updates.
  rig.input->QueueKey(32);
  rig.input->QueueMouseButton(0);
  rig.Frame();
  EXPECT_EQ(rig.input->GetKeyState(32), INPUT_PRESSED);
  EXPECT_EQ(rig.input->GetMouseButtonState(0), INPUT_PRESSED);
  rig.Frame();
  EXPECT_EQ(rig.input->GetKeyState(32), INPUT_RELEASED);
  EXPECT_EQ(rig.input->GetMouseButtonState(0), INPUT_RELEASED);
  rig.Frame();
  EXPECT_EQ(rig.input->GetKeyState(32), INPUT_UP);

  // A touch that begins and ends in one frame: began, then ended, then free.
  rig.input->QueueTouchBegan(0.25f, 0.5f);
  rig.input->QueueTouchEnded(0.25f, 0.5f);
  rig.Frame();
  EXPECT_EQ(rig.input->GetTouchState(3), TOUCH_BEGAN);
  rig.Frame();
  EXPECT_EQ(rig.input->GetTouchState(3), TOUCH_ENDED);
  rig.Frame();
  EXPECT_EQ(rig.input->GetTouchState(3), TOUCH_FREE);

  // A button pressed twice within one frame from up ends held.
  rig.input->SetProfile(nullptr);
  rig.input->SetButtonInput(GAMEPAD_B, true);
  rig.input->SetButtonInput(GAMEPAD_B, true);
  EXPECT_EQ(rig.input->GetProfile()->working[GAMEPAD_B], INPUT_HELD);
}

TEST(InputUpdate, DeadZonesOfPadsAndTriggers) {
  struct Case {
    float raw;      // axis 1 for the pad, the trigger's 0..1 value
    float pad;      // processed pad x
    float trigger;  // processed trigger
  };
  const Case cases[] = {{0.2f, 0.0f, 0.0667f}, {0.6f, 0.5f, 0.6f}, {0.9f, 1.0f, 1.0f},
                        {0.15f, 0.0f, 0.0f},   {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    InputRig rig;
    rig.system.joysticks[0] = "gamepad";
    rig.system.axes = {c.raw, 0.0f, 0.0f, 0.0f, c.raw * 2.0f - 1.0f, 0.0f};
    rig.Frame();
    EXPECT_NEAR(rig.input->GetStick(GAMEPAD_LEFT_PAD).x, c.pad, 1e-4f) << "raw " << c.raw;
    EXPECT_NEAR(rig.input->GetStick(GAMEPAD_LEFT_TRIGGER).x, c.trigger, 1e-3f) << "raw " << c.raw;
    EXPECT_NEAR(rig.input->GetButtonValue(GAMEPAD_LT), c.trigger, 1e-3f) << "raw " << c.raw;
  }
}

TEST(InputUpdate, TriggerIsAButtonAndAValueAndReadsZeroReleased) {
  InputRig rig;
  rig.system.joysticks[0] = "gamepad";
  rig.system.axes[4] = -1.0f;  // released
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonValue(GAMEPAD_LT), 0.0f) << "a released trigger reads 0";
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_LT), INPUT_UP);

  rig.system.axes[4] = 1.0f;
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonValue(GAMEPAD_LT), 1.0f);
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_LT), INPUT_UP) << "the derived button shows one update later";
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_LT), INPUT_PRESSED);

  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_LT), INPUT_HELD) << "no flicker while the value is held";

  // The trigger's own button (7) holds control 10 too, without the value.
  rig.system.axes[4] = -1.0f;
  rig.system.buttons[6] = 1;
  rig.Frame();
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_LT), INPUT_HELD);
  EXPECT_EQ(rig.input->GetButtonValue(GAMEPAD_LT), 0.0f);
  rig.system.buttons[6] = 0;
  rig.Frame();
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_LT), INPUT_RELEASED);
}

TEST(InputUpdate, ControlOnTwoButtonsAdvancesOnce) {
  InputRig rig;
  rig.system.joysticks[0] = "gamepad";
  rig.system.buttons[3] = 1;  // button 4: the second mapping of UP
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_UP), INPUT_PRESSED);
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_UP), INPUT_HELD);
  rig.system.buttons[3] = 0;
  rig.system.buttons[2] = 1;  // over to button 3: still held
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_UP), INPUT_HELD);
}

TEST(InputAccessors, OutOfRangeIndicesReadAsReleased) {
  InputRig rig;
  rig.system.joysticks[0] = "gamepad";
  rig.system.buttons[1] = 1;
  rig.system.axes = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
  rig.system.keys = {348};
  rig.system.mouse[0] = true;
  for (int i = 0; i < 3; ++i) rig.Frame();
  ASSERT_EQ(rig.input->GetButtonState(GAMEPAD_A), INPUT_HELD);
  ASSERT_EQ(rig.input->GetButtonState(GAMEPAD_LS_RIGHT), INPUT_HELD);
  for (int32_t id : {-1, -5, 16, 25, 26, 28, 30, 1000}) {
    EXPECT_EQ(rig.input->GetButtonState(id), INPUT_UP) << "control " << id;
    EXPECT_EQ(rig.input->GetButtonValue(id), 0.0f) << "control " << id;
  }
  EXPECT_EQ(rig.input->GetKeyState(348), INPUT_HELD);
  EXPECT_EQ(rig.input->GetKeyState(349), INPUT_UP);
  EXPECT_EQ(rig.input->GetKeyState(-1), INPUT_UP);
  EXPECT_FALSE(rig.input->IsKeyDown(349));
  EXPECT_TRUE(rig.input->IsMouseButtonDown(0));
  EXPECT_FALSE(rig.input->IsMouseButtonDown(3));
  EXPECT_FALSE(rig.input->IsMouseButtonDown(-1));
  EXPECT_EQ(rig.input->GetMouseButtonState(3), INPUT_UP);
  EXPECT_EQ(rig.input->GetTouchState(0), TOUCH_HELD) << "mouse button 0 is touch 0";
  EXPECT_EQ(rig.input->GetTouchState(25), TOUCH_FREE);
  EXPECT_EQ(rig.input->GetTouchState(-1), TOUCH_FREE);
  float x = -7.0f;
  EXPECT_FALSE(rig.input->GetTouchPosition(25, &x, &x));
  EXPECT_EQ(x, -7.0f);
  EXPECT_EQ(rig.input->GetStick(25).x, 0.0f);
  EXPECT_EQ(rig.input->GetStick(30).x, 0.0f);
  // Writers drop what they cannot place.
  rig.input->SetTouch(25, 0.5f, 0.5f);
  rig.input->ReleaseTouch(-3);
  rig.input->QueueKey(5000);
  rig.input->QueueMouseButton(9);
  rig.input->SetButtonInput(30, true);
  rig.Frame();
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_RS_RIGHT), INPUT_UP);
}

TEST(InputAccessors, TouchesBlockAndSearch) {
  InputRig rig;
  rig.input->SetTouch(22, 0.5f, 0.5f);
  rig.input->SetTouch(4, 0.2f, 0.2f);
  rig.Frame();
  EXPECT_EQ(rig.input->GetTouchState(22), TOUCH_BEGAN);
  EXPECT_EQ(rig.input->FindTouchInRect(0.1f, 0.1f, 0.9f, 0.9f), 5) << "slot 4, never slot 22";
  EXPECT_EQ(rig.input->FindTouchInRect(0.4f, 0.4f, 0.6f, 0.6f), 0);
  EXPECT_EQ(rig.input->FindTouchInRect(0.2f, 0.1f, 0.9f, 0.9f), 0) << "edges are outside";
  sInputPair at;
  EXPECT_EQ(rig.input->FindTouchInRectPos(0.1f, 0.1f, 0.3f, 0.3f, &at), 5);
  EXPECT_FLOAT_EQ(at.x, 0.2f);

  rig.input->SetTouchScale(2.0f, 2.0f);
  rig.input->SetTouchOffset(0.1f, 0.0f);
  float x = 0.0f;
  float y = 0.0f;
  ASSERT_TRUE(rig.input->GetTouchPosition(22, &x, &y));
  EXPECT_FLOAT_EQ(x, 0.15f);
  EXPECT_FLOAT_EQ(y, 0.25f);

  rig.input->BlockTouches();
  rig.Frame();
  EXPECT_EQ(rig.input->GetTouchState(22), TOUCH_FREE) << "blocked";
  rig.input->ReleaseTouch(4);
  rig.Frame();  // the end clears the block after publishing
  EXPECT_EQ(rig.input->GetTouchState(22), TOUCH_HELD);
  rig.input->SetInputDisabled(1);
  EXPECT_EQ(rig.input->GetTouchState(22), TOUCH_FREE);
  rig.input->SetInputDisabled(0);

  // An end that matches no touch clears every touch.
  rig.input->QueueTouchEnded(0.9f, 0.9f);
  rig.Frame();
  EXPECT_EQ(rig.input->GetTouchState(22), TOUCH_FREE);
}

float g_rotation = 0.0f;
int32_t g_mode = 2;

TEST(InputAccessors, PointerTransformAndCursorHiding) {
  sControllHooks hooks;
  hooks.screenRotation = [](cXKernel*) { return g_rotation; };
  hooks.aspectMode = [](cXKernel*) { return g_mode; };
  const sControllHooks saved = cXControll::GetHooks();
  cXControll::SetHooks(hooks);

  InputRig rig;
  rig.input->SetCursorHideDelay(2.0f);
  rig.system.cursorX = 100.0;
  rig.system.cursorY = 50.0;
  rig.Frame(0.5);
  g_rotation = 90.0f;
  const sInputPair position = rig.input->GetPointerPosition();
  EXPECT_NEAR(position.x, 0.5f, 1e-6f);
  EXPECT_NEAR(position.y, 1.0f, 1e-6f);
  EXPECT_TRUE(rig.system.cursorShown);

  for (float degrees : {0.0f, 90.0f, 33.0f}) {
    for (int32_t mode : {1, 2}) {
      g_rotation = degrees;
      g_mode = mode;
      rig.Frame(0.5);
      const sInputPair delta = rig.input->GetPointerDelta();
      EXPECT_EQ(delta.x, 0.0f) << degrees << " degrees, mode " << mode;
      EXPECT_EQ(delta.y, 0.0f) << degrees << " degrees, mode " << mode;
    }
  }
  EXPECT_FALSE(rig.system.cursorShown) << "hidden 2 s after the last movement";
  rig.system.cursorX = 40.0;
  rig.Frame(0.5);
  EXPECT_TRUE(rig.system.cursorShown) << "shown again on movement";
  g_rotation = 0.0f;
  g_mode = 2;
  const sInputPair delta = rig.input->GetPointerDelta();
  EXPECT_NEAR(delta.x, 0.6f, 1e-6f) << "old position minus new";

  // The cursor lock puts the cursor back in the middle.
  rig.input->SetCursorLocked(true);
  rig.Frame(0.5);
  EXPECT_EQ(rig.system.recentred, 1);
  EXPECT_EQ(rig.input->GetPointerPosition().x, 0.5f);
  EXPECT_EQ(rig.input->GetPointerDelta().x, 0.0f);
  cXControll::SetHooks(saved);
}

TEST(InputUpdate, LosingFocusLetsEverythingGo) {
  InputRig rig;
  rig.system.joysticks[0] = "gamepad";
  rig.system.buttons[1] = 1;
  rig.system.keys = {65};
  rig.Frame();
  rig.system.focused = false;
  rig.system.cursorShown = false;
  rig.Frame();
  EXPECT_EQ(rig.input->GetKeyState(65), INPUT_RELEASED);
  EXPECT_EQ(rig.input->GetButtonState(GAMEPAD_A), INPUT_UP) << "the profiles start over";
  EXPECT_TRUE(rig.input->GetConnectedProfiles().empty());
  EXPECT_TRUE(rig.system.cursorShown);
}

TEST(InputUpdate, PadVibrationIsAveragedAndSentAtMostEvery60thSecond) {
  InputRig rig;
  rig.system.joysticks[0] = "gamepad";
  const uint32_t before = platform::GetGamepadVibration(0).requests;
  rig.Frame(0.01);
  rig.input->SetPadVibration(1.0f, 0.0f);
  rig.Frame(0.01);  // 0.02 s accumulated: sent
  platform::GamepadVibration sent = platform::GetGamepadVibration(0);
  EXPECT_EQ(sent.requests, before + 1);
  EXPECT_EQ(sent.left, 65535);
  EXPECT_EQ(sent.right, 0);
  rig.input->SetPadVibration(0.0f, 2.0f);  // clamped to 1
  rig.Frame(0.01);
  rig.input->SetPadVibration(0.5f, 1.0f);
  rig.Frame(0.01);
  sent = platform::GetGamepadVibration(0);
  EXPECT_EQ(sent.requests, before + 2);
  EXPECT_EQ(sent.left, 16383) << "average of 0 and 0.5";
  EXPECT_EQ(sent.right, 65535);
  rig.input->SetPadVibration(0.5f, 1.0f);  // unchanged: no request
  rig.Frame(0.02);
  EXPECT_EQ(platform::GetGamepadVibration(0).requests, before + 2);
}

TEST(InputNames, KeysAndGamepadControls) {
  const std::map<int32_t, std::string> keys = {
      {32, "SPACE"},   {39, "'"},        {92, "\\"},      {96, "`"},         {48, "0"},         {90, "Z"},
      {256, "ESCAPE"}, {290, "F1"},      {304, "F15"},    {320, "KEYPAD 0"}, {329, "KEYPAD 9"}, {335, "ENTER"},
      {348, "MENU"},   {162, "UNKNOWN"}, {-1, "UNKNOWN"}, {97, "UNKNOWN"},   {305, "UNKNOWN"},  {349, "UNKNOWN"}};
  for (const auto& [code, name] : keys) EXPECT_EQ(cXControll::GetKeyName(code), name) << "key " << code;

  EXPECT_EQ(cXControll::GetGamepadButtonName(4), "A");
  EXPECT_EQ(cXControll::GetGamepadButtonName(28), "LEFT TRIGGER");
  EXPECT_EQ(cXControll::GetGamepadButtonName(16), "UNKNOWN");
  EXPECT_EQ(cXControll::GetGamepadButtonName(26), "LEFT PAD");
  EXPECT_EQ(cXControll::GetGamepadButtonName(30), "UNKNOWN");
  EXPECT_EQ(cXControll::GetGamepadButtonName(-1), "UNKNOWN");

  const sControllHooks saved = cXControll::GetHooks();
  sControllHooks hooks;
  hooks.translate = [](const char* key) {
    return std::string(key) == "xcontroll.gamepad.L2" ? std::string("GACHETTE G") : std::string();
  };
  cXControll::SetHooks(hooks);
  EXPECT_EQ(cXControll::GetGamepadButtonName(29), "RIGHT TRIGGER") << "no text: the fallback";
  EXPECT_EQ(cXControll::GetGamepadButtonName(10), "GACHETTE G");
  EXPECT_EQ(cXControll::GetGamepadButtonName(28), "GACHETTE G");
  cXControll::SetHooks(saved);
}

// A store client with controllers 11 and 14 in slots 0 and 3; "table" is
// set 100, any other name set 200.
class cFakeStore final : public platform::store::ControllerApi {
 public:
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void RunFrame() override {}
  int32_t GetConnectedControllers(uint64_t* handles) override {
    for (int32_t i = 0; i < kMaxControllers; ++i) handles[i] = 0;
    handles[0] = 11;
    handles[3] = 14;
    return 2;
  }
  uint64_t GetActionSetHandle(const char* name) override { return std::string(name) == "table" ? 100 : 200; }
  uint64_t GetDigitalActionHandle(const char*) override { return 7; }
  uint64_t GetAnalogActionHandle(const char*) override { return 8; }
  uint64_t GetCurrentActionSet(uint64_t controller) override { return current[controller]; }
  void ActivateActionSet(uint64_t controller, uint64_t set) override { activated[controller] = set; }
  bool GetDigitalActionData(uint64_t, uint64_t) override { return pressed; }
  AnalogData GetAnalogActionData(uint64_t, uint64_t) override { return {0.25f, 0.5f, true}; }
  void TriggerVibration(uint64_t controller, uint16_t left, uint16_t right) override {
    vibration[controller] = {left, right};
  }

  bool pressed = true;
  std::map<uint64_t, uint64_t> current = {{11, 100}, {14, 100}};
  std::map<uint64_t, uint64_t> activated;
  std::map<uint64_t, std::pair<uint16_t, uint16_t>> vibration;
};

TEST(StoreInput, ActionSetsAndVibration) {
  cFakeStore store;
  platform::store::SetController(&store);
  InputRig rig;
  rig.input->SetStoreInputActive(true);
  rig.input->AddActionSet("table");
  rig.input->GetActionSet("table")->AddDigitalAction("flip");
  rig.input->GetActionSet("table")->AddAnalogAction("nudge");
  rig.input->SetVibration(1.0f, 0.5f);
  rig.Frame();
  EXPECT_EQ(rig.input->GetControllerIndices(), (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(store.vibration[11], (std::pair<uint16_t, uint16_t>{65535, 32767}));
  EXPECT_EQ(store.vibration[14], (std::pair<uint16_t, uint16_t>{65535, 32767}));
  EXPECT_EQ(rig.input->GetDigitalAction("flip"), 0) << "nothing selected after an update";

  rig.input->ActivateActionSet(0, "table");
  EXPECT_EQ(rig.input->GetDigitalAction("flip"), INPUT_PRESSED);
  EXPECT_EQ(rig.input->GetDigitalAction("missing"), 0);
  EXPECT_FLOAT_EQ(rig.input->GetAnalogAction("nudge").x, 0.25f);
  EXPECT_FLOAT_EQ(rig.input->GetAnalogAction("nudge").y, -0.5f);
  rig.input->ActivateActionSet(5, "table");  // not connected: the selection stays
  EXPECT_EQ(rig.input->GetDigitalAction("flip"), INPUT_PRESSED);

  // Controller 14 switches to another set: this set's actions let go there.
  store.current[14] = 200;
  rig.Frame();
  rig.input->ActivateActionSet(0, "table");
  EXPECT_EQ(rig.input->GetDigitalAction("flip"), INPUT_HELD);
  rig.input->ActivateActionSet(3, "table");
  EXPECT_EQ(rig.input->GetDigitalAction("flip"), INPUT_RELEASED);
  EXPECT_FLOAT_EQ(rig.input->GetAnalogAction("nudge").y, -0.5f) << "the last pair stays";
  rig.Frame();
  rig.input->ActivateActionSet(3, "table");
  EXPECT_EQ(rig.input->GetDigitalAction("flip"), INPUT_UP);

  rig.input->ApplyActionSet(3, "table");
  EXPECT_EQ(store.activated[14], 100u);
  EXPECT_EQ(rig.input->GetActionSet("table")->changed, 1);
  rig.input->ApplyActionSet(0, "table");  // already current
  EXPECT_EQ(store.activated.count(11), 0u);

  rig.input->SetStoreInputActive(false);
  EXPECT_TRUE(rig.input->GetControllerIndices().empty());
  rig.input->SetStoreInputActive(true);
  rig.Frame();
  rig.input->ActivateActionSet(0, "table");
  EXPECT_EQ(rig.input->GetDigitalAction("flip"), 0) << "switching off and on forgets the sets";
  platform::store::SetController(nullptr);
}

// One thread reads an action set while another adds sets (the map of sets
// rehashes) and actions: the access holds the input's lock, so the reader
// never works on a moved set. Run under ThreadSanitizer as well.
TEST(StoreInput, ActionSetsReadWhileAnotherThreadChangesThem) {
  cFakeStore store;
  platform::store::SetController(&store);
  InputRig rig;
  rig.input->SetStoreInputActive(true);
  rig.input->AddActionSet("table");
  rig.input->GetActionSet("table")->AddDigitalAction("flip");
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) {
      rig.input->AddActionSet("set" + std::to_string(i));
      rig.input->GetActionSet("table")->AddDigitalAction("action" + std::to_string(i));
    }
    done.store(true);
  });
  bool flipSeen = true;
  for (int reads = 0; reads < 200 || !done.load(); ++reads) {
    const cStoreActionSetAccess set = rig.input->GetActionSet("table");
    flipSeen = flipSeen && set->digital.count("flip") == 1 && set->handle == 100u;
  }
  writer.join();
  EXPECT_TRUE(flipSeen);
  EXPECT_EQ(rig.input->GetActionSet("table")->digital.size(), 201u);
  platform::store::SetController(nullptr);
}

TEST(StoreInput, OfflineClientReadsZero) {
  InputRig rig;
  rig.input->SetStoreInputActive(true);
  rig.input->AddActionSet("table");
  rig.input->GetActionSet("table")->AddDigitalAction("flip");
  rig.Frame();
  EXPECT_TRUE(rig.input->GetControllerIndices().empty());
  rig.input->ActivateActionSet(0, "table");
  EXPECT_EQ(rig.input->GetDigitalAction("flip"), 0);
  EXPECT_EQ(rig.input->GetAnalogAction("nudge").x, 0.0f);
  rig.input->SetStoreInputActive(false);
}

TEST(MotionSensor, SmoothingSwapsAndHistory) {
  cXKernel kernel;
  cXControll input(&kernel);
  VECTOR3 out{};
  input.SetAcceleration(0.0f, 0.0f, 0.0f);
  input.SetAcceleration(2.0f, 0.0f, 0.0f);
  input.GetAcceleration(&out);
  EXPECT_FLOAT_EQ(out.x, 1.0f);
  input.SetAcceleration(2.0f, 0.0f, 0.0f);
  input.GetAcceleration(&out);
  EXPECT_FLOAT_EQ(out.x, 1.5f);

  input.SetMotionSmoothing(false);
  EXPECT_EQ(input.SetAcceleration(1.0f, 2.0f, 3.0f), 1);
  input.GetAcceleration(&out);
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.y, 3.0f);
  EXPECT_EQ(out.z, 2.0f);
  input.SetMotionVector(4.0f, 5.0f, 6.0f);
  input.GetMotionVector(&out);
  EXPECT_EQ(out.y, 6.0f);

  cXControll fresh(&kernel);
  for (int i = 0; i < 12; ++i) fresh.SetAcceleration(0.0f, 3.0f, 4.0f);
  EXPECT_EQ(fresh.GetAccelerationChange(), 0.0f);
  EXPECT_EQ(fresh.GetDirectionChange(), 0.0f);
  EXPECT_EQ(fresh.GetRotationAmount(), 0.0f);
  // Slot 0 again; storage order pairs it with slot 1 only, not with slot 11.
  fresh.SetAcceleration(0.0f, 0.0f, 10.0f);
  EXPECT_NEAR(fresh.GetAccelerationChange(), 5.0f / 11.0f, 1e-6f);
  EXPECT_NEAR(fresh.GetDirectionChange(), (1.0f - 0.8f) / 11.0f, 1e-6f);
  EXPECT_NEAR(fresh.GetRotationAmount(), 0.6f / 11.0f, 1e-6f);

  input.SetAngle(90.0f);
  float sine = 0.0f;
  float cosine = 1.0f;
  input.GetAngle(&sine, &cosine);
  EXPECT_FLOAT_EQ(sine, 1.0f);
  EXPECT_NEAR(cosine, 0.0f, 1e-6f);

  MATRIX4 rotation{};
  for (int i = 0; i < 16; ++i) rotation.m[i] = static_cast<float>(i);
  input.SetRotation(rotation, VECTOR3{1.0f, 2.0f, 3.0f});
  MATRIX4 back{};
  for (float& v : back.m) v = -1.0f;
  VECTOR3 vector{};
  input.GetRotation(&back, &vector);
  EXPECT_EQ(back.m[0], 0.0f);
  EXPECT_EQ(back.m[10], 10.0f);
  EXPECT_EQ(back.m[3], -1.0f) << "outside the 3x3 part nothing changes";
  EXPECT_EQ(back.m[12], -1.0f);
  EXPECT_EQ(vector.z, 3.0f);
  int32_t state = -1;
  input.GetMotionState(&state);
  EXPECT_EQ(state, 0);

  // The update feeds a device lying flat.
  InputRig rig;
  rig.input->SetMotionSmoothing(false);
  rig.Frame();
  rig.input->GetAcceleration(&out);
  EXPECT_EQ(out.y, 1.0f);
}

TEST(InputComponent, KernelCreatesItAndWindowHooksReachIt) {
  cXKernel kernel;
  RegisterKernelComponents(&kernel);
  const sKernelComponentFactory* factory = kernel.GetComponentFactory(CXKERNEL_FLAG_CONTROLL);
  ASSERT_NE(factory, nullptr);
  ASSERT_NE(factory->create, nullptr);
  factory->create(&kernel);
  ASSERT_NE(kernel.m_controll, nullptr);
  sFakeWindowSystem system;
  kernel.m_controll->SetInputSource(std::make_unique<cFakeSource>(&system));

  const sWindowHooks& hooks = cXWindow::GetHooks();
  ASSERT_NE(hooks.addScroll, nullptr);
  hooks.addScroll(&kernel, 1.0f, -2.0f);
  hooks.addScroll(&kernel, 1.0f, 0.0f);
  hooks.setTouch(&kernel, 5, 0.5f, 0.25f);
  kernel.m_controll->Update(0.016);
  EXPECT_EQ(kernel.m_controll->GetMouseState().x, 2.0f);
  EXPECT_EQ(kernel.m_controll->GetMouseState().y, -2.0f);
  EXPECT_EQ(kernel.m_controll->GetTouchState(5), TOUCH_BEGAN);
  hooks.releaseTouch(&kernel, 5);
  kernel.m_controll->Update(0.016);
  EXPECT_EQ(kernel.m_controll->GetMouseState().x, 0.0f) << "scroll is per update";
  EXPECT_EQ(kernel.m_controll->GetTouchState(5), TOUCH_ENDED);

  factory->destroy(&kernel);
  EXPECT_EQ(kernel.m_controll, nullptr);
  hooks.addScroll(&kernel, 1.0f, 1.0f);  // no component: nothing happens
}

TEST(InputUpdate, LevelAnimatesOnClockSlot39) {
  InputRig rig;
  rig.kernel.m_clock = new cXClock();
  rig.input->SetLevel(50.0f);  // first level: starts 5 above
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.input->GetLevel(), 55.0f);
  EXPECT_EQ(rig.kernel.m_clock->GetCountdownLength(39), 600.0f);
  EXPECT_EQ(rig.kernel.m_clock->GetCountdownState(39), 3);
  rig.kernel.m_clock->SetCountdownValue(39, 300.0f);
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.input->GetLevel(), 52.5f);
  rig.input->SetLevel(50.0f);  // unchanged: the animation goes on
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.input->GetLevel(), 52.5f);
  rig.input->SetLevel(40.0f);  // from where it stands
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.input->GetLevel(), 52.5f);
  rig.kernel.m_clock->SetCountdownValue(39, 600.0f);
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.input->GetLevel(), 40.0f);
  delete rig.kernel.m_clock;
  rig.kernel.m_clock = nullptr;
}

TEST(InputUpdate, GlfwSourceReadsARealWindow) {
  cXKernel kernel;
  kernel.m_window = new cXWindow(&kernel);
  if (!kernel.m_window->IsReady()) {
    delete kernel.m_window;
    kernel.m_window = nullptr;
    GTEST_SKIP() << "no display for GLFW";
  }
  sWindowSettings settings;
  settings.Set("main", "input", 400, 300);
  kernel.m_window->Configure(settings);
  {
    cXControll input(&kernel);
    input.SetCursorHideDelay(0.0f);
    for (int i = 0; i < 3; ++i) {
      kernel.m_window->PollEvents();
      input.Update(0.016);
    }
    // Nobody presses anything on the virtual screen.
    EXPECT_EQ(input.GetKeyState(65), INPUT_UP);
    EXPECT_EQ(input.GetMouseButtonState(0), INPUT_UP);
    EXPECT_TRUE(input.GetConnectedProfiles().empty());
  }
  delete kernel.m_window;
  kernel.m_window = nullptr;
}

}  // namespace

namespace {

// The VR layer's tracked devices as one frame's list; the update writes the
// haptic strengths into the tests' own floats.
struct sVRFeed {
  std::vector<sVRInputDevice> devices;
  float haptic[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};
sVRFeed* g_vrFeed = nullptr;

TEST(InputUpdate, VRControllersFeedProfile16ByTheirHand) {
  sVRFeed feed;
  g_vrFeed = &feed;
  const sControllHooks saved = cXControll::GetHooks();
  sControllHooks hooks = saved;
  hooks.vrInputOn = [](cXKernel*) { return true; };
  hooks.vrDevices = [](cXKernel*, std::vector<sVRInputDevice>* out) { *out = g_vrFeed->devices; };
  cXControll::SetHooks(hooks);

  sVRInputDevice left;
  left.valid = true;
  left.classCode = 'C';
  left.role = 1;
  left.buttons = (1ull << 7) | (1ull << 2);
  left.first = {{0.25f, 0.5f}};
  left.second = {{0.9f, 0.9f}};
  left.firstPress = 1;
  left.triggers = {0.6f, 0.1f};
  left.hapticStrength = &feed.haptic[0];
  sVRInputDevice right;
  right.valid = true;
  right.classCode = 'C';
  right.role = 2;
  right.buttons = 1ull << 1;
  right.second = {{-0.5f, 0.0f}};
  right.secondPress = 0;
  right.hapticStrength = &feed.haptic[1];
  sVRInputDevice station;  // not a controller: neither fed nor vibrated
  station.valid = true;
  station.classCode = 'T';
  station.buttons = 1ull << 7;
  station.hapticStrength = &feed.haptic[2];
  sVRInputDevice gone = left;  // not valid
  gone.valid = false;
  gone.hapticStrength = &feed.haptic[3];
  feed.devices = {left, right, station, gone};

  InputRig rig;
  rig.input->SetProfile(rig.input->GetProfileSlot(kInputVrProfile));
  rig.input->SetPadVibration(0.4f, 0.8f);
  rig.input->Update(0.016);

  sControllerProfile* vr = rig.input->GetProfileSlot(kInputVrProfile);
  EXPECT_EQ(vr->deviceKind, CONTROLLER_VR);
  EXPECT_EQ(vr->deviceId, kInputVrProfile);
  const std::vector<sControllerProfile*> connected = rig.input->GetConnectedProfiles();
  EXPECT_NE(std::find(connected.begin(), connected.end(), vr), connected.end());
  EXPECT_FLOAT_EQ(feed.haptic[0], 0.6f) << "half the sum of the two motors";
  EXPECT_FLOAT_EQ(feed.haptic[1], 0.6f);
  EXPECT_EQ(feed.haptic[2], -1.0f);
  EXPECT_EQ(feed.haptic[3], -1.0f);

  // Left: the trigger's first value, the trackpad before the joystick.
  EXPECT_EQ(vr->raw[2].x, 0.6f);
  EXPECT_EQ(vr->raw[2].y, 0.6f);
  EXPECT_EQ(vr->raw[0].x, 0.5f);
  EXPECT_EQ(vr->raw[0].y, -1.0f);
  // Right: no trigger, the joystick.
  EXPECT_EQ(vr->raw[3].x, 0.0f);
  EXPECT_EQ(vr->raw[1].x, -1.0f);
  EXPECT_EQ(vr->raw[1].y, -0.0f);

  rig.input->SetProfile(vr);
  struct Expected {
    int32_t control;
    int32_t state;
  };
  for (const Expected& e :
       {Expected{GAMEPAD_LS_PRESS, INPUT_PRESSED}, Expected{GAMEPAD_RS_PRESS, INPUT_UP},
        Expected{GAMEPAD_A, INPUT_PRESSED}, Expected{GAMEPAD_B, INPUT_UP}, Expected{GAMEPAD_LB, INPUT_PRESSED},
        Expected{GAMEPAD_X, INPUT_UP}, Expected{GAMEPAD_Y, INPUT_PRESSED}, Expected{GAMEPAD_RB, INPUT_UP}}) {
    EXPECT_EQ(rig.input->GetButtonState(e.control), e.state) << "control " << e.control;
  }

  // Without VR input at the first update nothing is fed, ever.
  hooks.vrInputOn = [](cXKernel*) { return false; };
  cXControll::SetHooks(hooks);
  InputRig off;
  off.input->Update(0.016);
  EXPECT_EQ(off.input->GetProfileSlot(kInputVrProfile)->deviceKind, CONTROLLER_NONE);
  cXControll::SetHooks(saved);
  g_vrFeed = nullptr;
}

}  // namespace

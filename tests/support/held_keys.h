// A window system for input tests: focused, no joysticks unless `pads`
// says, the keys in a list the test holds down and a mouse (pointer 0) moved
// through the fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/controll.h"

namespace zqv {

// Keys held in a fake window system, focused; no list holds no key.
class cHeldKeys final : public iInputSource {
 public:
  explicit cHeldKeys(std::vector<int32_t>* keys = nullptr, int32_t width = 100, int32_t height = 100)
      : m_keys(keys), m_width(width), m_height(height) {}
  bool FindFocusedWindow() override { return true; }
  bool IsJoystickPresent(int32_t joystick) override { return joystick < pads; }
  std::string GetJoystickName(int32_t joystick) override { return joystick < pads ? "pad" : std::string(); }
  const unsigned char* GetJoystickButtons(int32_t, int32_t* count) override {
    *count = 0;
    return nullptr;
  }
  const float* GetJoystickAxes(int32_t, int32_t* count) override {
    *count = 0;
    return nullptr;
  }
  bool IsKeyPressed(int32_t key) override {
    if (m_keys == nullptr) return false;
    for (int32_t held : *m_keys) {
      if (held == key) return true;
    }
    return false;
  }
  bool IsMouseButtonPressed(int32_t button) override { return button == 0 ? mouseDown : button == 1 && rightDown; }
  void GetWindowSize(int32_t* width, int32_t* height) override {
    *width = m_width;
    *height = m_height;
  }
  void GetCursorPos(double* x, double* y) override {
    *x = cursorX;
    *y = cursorY;
  }
  void SetCursorPos(double, double) override {}
  void ShowCursor(bool) override {}

  int32_t pads = 0;  // joysticks 0 to pads - 1, pressing nothing
  bool mouseDown = false;
  bool rightDown = false;  // the right button (1)
  double cursorX = 0.0;    // window pixels
  double cursorY = 0.0;

 private:
  std::vector<int32_t>* m_keys;
  int32_t m_width;
  int32_t m_height;
};

}  // namespace zqv

// A window system for input tests: focused, no joysticks, and the keys in
// a list the test holds down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/controll.h"

namespace zqv {

// Keys held in a fake window system, focused.
class cHeldKeys final : public iInputSource {
 public:
  explicit cHeldKeys(std::vector<int32_t>* keys) : m_keys(keys) {}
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
  bool IsKeyPressed(int32_t key) override {
    for (int32_t held : *m_keys) {
      if (held == key) return true;
    }
    return false;
  }
  bool IsMouseButtonPressed(int32_t) override { return false; }
  void GetWindowSize(int32_t* width, int32_t* height) override {
    *width = 100;
    *height = 100;
  }
  void GetCursorPos(double* x, double* y) override { *x = *y = 0.0; }
  void SetCursorPos(double, double) override {}
  void ShowCursor(bool) override {}

 private:
  std::vector<int32_t>* m_keys;
};

}  // namespace zqv

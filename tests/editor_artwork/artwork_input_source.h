// Input the tests script: a focused 1024 x 768 window whose keys, left
// button and cursor (in screen fractions) are the test's.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "kernel/controll.h"

namespace zqv::artworktest {

struct sScript {
  std::set<int32_t> keys;
  bool button = false;
  float cursor[2] = {0, 0};
};
class ScriptedSource final : public iInputSource {
 public:
  explicit ScriptedSource(sScript* script) : m_script(script) {}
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
  bool IsKeyPressed(int32_t key) override { return m_script->keys.count(key) != 0; }
  bool IsMouseButtonPressed(int32_t button) override { return button == 0 && m_script->button; }
  void GetWindowSize(int32_t* width, int32_t* height) override {
    *width = 1024;
    *height = 768;
  }
  void GetCursorPos(double* x, double* y) override {
    *x = m_script->cursor[0] * 1024.0;
    *y = m_script->cursor[1] * 768.0;
  }
  void SetCursorPos(double, double) override {}
  void ShowCursor(bool) override {}

 private:
  sScript* m_script;
};

}  // namespace zqv::artworktest

// Input the tests script (a focused 1024 x 768 window whose keys, left
// button and cursor, in screen fractions, are the test's) and where a
// point of the playfield shows on the screen.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "editor/artwork/artwork_editor.h"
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

// Screen fractions of a point of the plane at `height` under a straight
// look down (which maps the screen onto the plane affinely).
inline sInputPair ScreenOfPlanePoint(cEditor2& editor, float height, float x, float z) {
  const VECTOR3 o = editor.screenToPlane(height, 0.5f, 0.5f);
  const VECTOR3 u = editor.screenToPlane(height, 0.6f, 0.5f).Sub(o);
  const VECTOR3 v = editor.screenToPlane(height, 0.5f, 0.6f).Sub(o);
  const float det = u.x * v.z - u.z * v.x;
  const float dx = x - o.x, dz = z - o.z;
  return {0.5f + 0.1f * (dx * v.z - dz * v.x) / det, 0.5f + 0.1f * (u.x * dz - u.z * dx) / det};
}

}  // namespace zqv::artworktest

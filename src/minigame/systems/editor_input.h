// What the level editor reads of the input: key states with the kernel's
// codes (3 went down this frame, 1 held), the mouse buttons and the pointer
// in screen fractions. The game reads the kernel's input; tests script it.
#pragma once

#include <cstdint>

namespace zqv {

// Key codes of the input component (those of GLFW).
namespace editor_keys {
inline constexpr int32_t kTab = 258;
inline constexpr int32_t kPageUp = 266;
inline constexpr int32_t kPageDown = 267;
inline constexpr int32_t kF1 = 290;
inline constexpr int32_t kLeftShift = 340;
inline constexpr int32_t kStatePressed = 3;
inline constexpr int32_t kStateHeld = 1;
}  // namespace editor_keys

class EditorInput {
 public:
  virtual ~EditorInput() = default;
  virtual int32_t keyState(int32_t key) = 0;
  virtual bool mouseButtonDown(int32_t button) = 0;
  virtual float pointerX() = 0;
  virtual float pointerY() = 0;
};

// The kernel's input component; every state reads as up without one.
class KernelEditorInput : public EditorInput {
 public:
  int32_t keyState(int32_t key) override;
  bool mouseButtonDown(int32_t button) override;
  float pointerX() override;
  float pointerY() override;
};

}  // namespace zqv

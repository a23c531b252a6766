// The input's window-system reader over GLFW: the first focused window of
// the window component, and the joysticks.
#include <GLFW/glfw3.h>

#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/window.h"

namespace zqv {

namespace {

class cGlfwInputSource final : public iInputSource {
 public:
  explicit cGlfwInputSource(cXKernel* kernel) : m_kernel(kernel) {}

  bool FindFocusedWindow() override {
    m_window = nullptr;
    cXWindow* windows = Windows();
    if (windows == nullptr) return false;
    for (size_t i = 0; i < windows->GetWindowCount(); ++i) {
      cWindow* window = windows->GetWindow(i);
      GLFWwindow* handle = window != nullptr ? window->GetHandle() : nullptr;
      if (handle != nullptr && glfwGetWindowAttrib(handle, GLFW_FOCUSED) != 0) {
        m_window = handle;
        return true;
      }
    }
    return false;
  }

  bool IsJoystickPresent(int32_t joystick) override { return Ready() && glfwJoystickPresent(joystick) == GLFW_TRUE; }

  std::string GetJoystickName(int32_t joystick) override {
    const char* name = Ready() ? glfwGetJoystickName(joystick) : nullptr;
    return name != nullptr ? name : "";
  }

  const unsigned char* GetJoystickButtons(int32_t joystick, int32_t* count) override {
    int n = 0;
    const unsigned char* buttons = Ready() ? glfwGetJoystickButtons(joystick, &n) : nullptr;
    *count = buttons != nullptr ? n : 0;
    return buttons;
  }

  const float* GetJoystickAxes(int32_t joystick, int32_t* count) override {
    int n = 0;
    const float* axes = Ready() ? glfwGetJoystickAxes(joystick, &n) : nullptr;
    *count = axes != nullptr ? n : 0;
    return axes;
  }

  bool IsKeyPressed(int32_t key) override { return m_window != nullptr && glfwGetKey(m_window, key) == GLFW_PRESS; }

  bool IsMouseButtonPressed(int32_t button) override {
    return m_window != nullptr && glfwGetMouseButton(m_window, button) == GLFW_PRESS;
  }

  void GetWindowSize(int32_t* width, int32_t* height) override {
    int w = 0, h = 0;
    if (m_window != nullptr) glfwGetWindowSize(m_window, &w, &h);
    *width = w;
    *height = h;
  }

  void GetCursorPos(double* x, double* y) override {
    *x = 0.0;
    *y = 0.0;
    if (m_window != nullptr) glfwGetCursorPos(m_window, x, y);
  }

  void SetCursorPos(double x, double y) override {
    if (m_window != nullptr) glfwSetCursorPos(m_window, x, y);
  }

  void ShowCursor(bool shown) override {
    GLFWwindow* target = m_window;
    if (target == nullptr) {
      cXWindow* windows = Windows();
      cWindow* current = windows != nullptr ? windows->GetCurrentWindow() : nullptr;
      target = current != nullptr ? current->GetHandle() : nullptr;
    }
    if (target == nullptr) return;
    // Asked every frame; only a change reaches the window system.
    const int mode = shown ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN;
    if (glfwGetInputMode(target, GLFW_CURSOR) != mode) glfwSetInputMode(target, GLFW_CURSOR, mode);
  }

 private:
  cXWindow* Windows() const { return m_kernel != nullptr ? m_kernel->m_window : nullptr; }
  // GLFW is started by the window component.
  bool Ready() const { return Windows() != nullptr && Windows()->IsReady(); }

  cXKernel* m_kernel = nullptr;
  GLFWwindow* m_window = nullptr;
};

}  // namespace

std::unique_ptr<iInputSource> CreateGlfwInputSource(cXKernel* kernel) {
  return std::make_unique<cGlfwInputSource>(kernel);
}

}  // namespace zqv

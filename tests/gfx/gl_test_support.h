// Hidden GLFW windows for the tests that need OpenGL (run them under
// xvfb-run), and a draw device that records what the draw buffer asks of the
// render device, the camera, the shader manager and the VR device.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/draw_device.h"

namespace zqv {

// Two hidden windows; the second shares the first one's buffers, as the
// game's windows do, but vertex arrays stay per context.
class GLWindows {
 public:
  GLWindows() {
    if (glfwInit() != GLFW_TRUE) return;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    m_first = glfwCreateWindow(200, 100, "gfx test", nullptr, nullptr);
    if (m_first == nullptr) return;
    m_second = glfwCreateWindow(200, 100, "gfx test 2", nullptr, m_first);
    glfwMakeContextCurrent(m_first);
    glewExperimental = GL_TRUE;
    m_ready = m_second != nullptr && glewInit() == GLEW_OK;
    glGetError();  // GLEW may leave one behind
  }
  ~GLWindows() {
    glfwMakeContextCurrent(nullptr);
    if (m_second != nullptr) glfwDestroyWindow(m_second);
    if (m_first != nullptr) glfwDestroyWindow(m_first);
    glfwTerminate();
  }
  GLWindows(const GLWindows&) = delete;
  GLWindows& operator=(const GLWindows&) = delete;

  bool Ready() const { return m_ready; }
  GLFWwindow* First() const { return m_first; }
  GLFWwindow* Second() const { return m_second; }
  void Use(GLFWwindow* window) const { glfwMakeContextCurrent(window); }

 private:
  GLFWwindow* m_first = nullptr;
  GLFWwindow* m_second = nullptr;
  bool m_ready = false;
};

#define REQUIRE_GL(windows) \
  if (!(windows).Ready()) GTEST_SKIP() << "no OpenGL context (run under xvfb-run)"

struct sViewport {
  int32_t x, y, width, height;
  bool operator==(const sViewport&) const = default;
};

class FakeDrawDevice : public cDirectDrawDevice {
 public:
  const void* GetCurrentWindow() override { return glfwGetCurrentContext(); }
  int32_t GetGLVersion() override { return glVersion > 0 ? glVersion : cDirectDrawDevice::GetGLVersion(); }
  cShader* GetCurrentShader() override { return hasShader ? reinterpret_cast<cShader*>(&m_shaderToken) : nullptr; }
  void PrepareShader(cShader*, uint32_t vertexFormat) override { prepared.push_back(vertexFormat); }
  void SetAutoUniforms(cShader*, int32_t eye, int32_t flag) override { autoUniforms.push_back(eye * 10 + flag); }
  std::string GetShaderName(cShader*) override { return "standard"; }
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override {
    viewports.push_back({x, y, width, height});
    cDirectDrawDevice::SetViewport(x, y, width, height);
  }
  int32_t GetBackBufferWidth() override { return 200; }
  int32_t GetBackBufferHeight() override { return 100; }
  bool IsOffscreenTargetCurrent() override { return offscreen; }
  void RestoreOriginalRenderTarget() override { targetSwitches.push_back("original"); }
  void RestorePreviousRenderTarget() override { targetSwitches.push_back("previous"); }
  bool GetStageTexture(int32_t stage, const void** texture, std::string* name) override {
    if (stage != 2) return false;
    *texture = reinterpret_cast<const void*>(0xbeef);
    *name = "ball.png";
    return true;
  }
  void SetCameraMatrix(int32_t type, const MATRIX4& matrix) override {
    cameraMatrices.push_back(type * 100 + static_cast<int32_t>(matrix.m[0]));
  }
  void SetCameraEye(const VECTOR3& eye) override { cameraEyes.push_back(eye.x); }
  bool GetStereoEye(int32_t eye, sStereoEye* out) override {
    if (!hasVR) return false;
    out->position = {static_cast<float>(eye + 1), 0, 0};
    out->view.m[0] = static_cast<float>(10 + eye);  // view 10 or 11
    out->projection.m[0] = static_cast<float>(20 + eye);
    return true;
  }
  bool GetDrawnMesh(sDrawnMesh* out) override {
    if (!hasMesh) return false;
    out->name = "flipper";
    out->parent = reinterpret_cast<const void*>(0x1234);
    out->parentName = "table";
    out->order = 5;
    return true;
  }

  int32_t glVersion = 0;  // 0: the context's own
  bool hasShader = true;
  bool hasVR = false;
  bool hasMesh = false;
  bool offscreen = false;
  std::vector<uint32_t> prepared;
  std::vector<int32_t> autoUniforms;
  std::vector<sViewport> viewports;
  std::vector<std::string> targetSwitches;
  std::vector<int32_t> cameraMatrices;
  std::vector<float> cameraEyes;

 private:
  int m_shaderToken = 0;
};

// Registers a fake device for the scope of a test.
class FakeDrawDeviceScope {
 public:
  explicit FakeDrawDeviceScope(FakeDrawDevice* device) { SetDrawDevice(device); }
  ~FakeDrawDeviceScope() { SetDrawDevice(nullptr); }
  FakeDrawDeviceScope(const FakeDrawDeviceScope&) = delete;
  FakeDrawDeviceScope& operator=(const FakeDrawDeviceScope&) = delete;
};

// The bytes of a GL buffer object.
inline std::vector<unsigned char> ReadBufferObject(uint32_t name, size_t bytes) {
  std::vector<unsigned char> out(bytes);
  glBindBuffer(GL_COPY_READ_BUFFER, name);
  glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(bytes), out.data());
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  return out;
}

}  // namespace zqv

// The process kernel (which shaders, textures and targets reach through
// GetKernel) with a hidden window, a render device started on it, the
// camera and the shader manager: the base of the tests that draw. Run them
// under xvfb-run.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"

namespace zqv {

struct KernelGLFixture : testing::Test {
  cXKernel* kernel = GetKernel();
  std::unique_ptr<cXD3D> device;
  std::unique_ptr<cManCamera> camera;
  std::unique_ptr<cManShader> shaders;

  void SetUp() override {
    kernel->m_variableTable = new cVariableTable();
    kernel->m_variableTable->Get("graphics.core.d3d.shader")->SetInt(1);
    kernel->m_clock = new cXClock();
    kernel->m_window = new cXWindow(kernel);
    device = std::make_unique<cXD3D>(kernel);
    camera = std::make_unique<cManCamera>(kernel);
    shaders = std::make_unique<cManShader>();
    kernel->m_d3d = device.get();
    kernel->m_manCamera = camera.get();
    kernel->m_manShader = shaders.get();
  }
  void TearDown() override {
    kernel->m_manShader = nullptr;
    shaders.reset();  // deletes programs while the context lives
    kernel->m_manCamera = nullptr;
    camera.reset();
    kernel->m_d3d = nullptr;
    device.reset();
    delete kernel->m_window;
    kernel->m_window = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
  }
  // A hidden 320 x 240 window and the device started on it; false without
  // a display.
  bool Start(const char* title) {
    if (!kernel->m_window->IsReady()) return false;
    sWindowSettings settings;
    settings.Set("main", title, 320, 240);
    settings.visible = 0;
    kernel->m_window->Configure(settings);
    if (kernel->m_window->GetCurrentWindow() == nullptr) return false;
    return device->Init();
  }
  // Every matrix of the current camera level becomes the identity, so
  // positions are clip coordinates.
  void IdentityCamera() {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32_t type : {cManCamera::MATRIX_WORLD, cManCamera::MATRIX_VIEW, cManCamera::MATRIX_PROJECTION}) {
      camera->SetMatrix(type, identity);
    }
  }
};

}  // namespace zqv

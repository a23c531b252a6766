// The process kernel with a render device that draws through shaders (on a
// recording GL, no context) and a shader manager, for the life of the
// object.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../gfx/recording_gl.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "kernel/kernel.h"
#include "kernel/variable_table.h"

namespace model_test {

class ShaderDeviceScope {
 public:
  ShaderDeviceScope() {
    zqv::cXKernel* kernel = zqv::GetKernel();
    kernel->m_variableTable = new zqv::cVariableTable();
    kernel->m_variableTable->Get("graphics.core.d3d.shader")->SetInt(1);
    device = std::make_unique<zqv::cXD3D>(kernel);
    device->SetGLCalls(&gl);
    device->InitGLEW(nullptr);
    EXPECT_EQ(device->UsesShaders(), 1);
    kernel->m_d3d = device.get();
    kernel->m_manShader = new zqv::cManShader();
  }
  ~ShaderDeviceScope() {
    zqv::cXKernel* kernel = zqv::GetKernel();
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
    kernel->m_d3d = nullptr;
    device.reset();
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
  }
  ShaderDeviceScope(const ShaderDeviceScope&) = delete;
  ShaderDeviceScope& operator=(const ShaderDeviceScope&) = delete;

  zqv::RecordingGL gl;
  std::unique_ptr<zqv::cXD3D> device;
};

}  // namespace model_test

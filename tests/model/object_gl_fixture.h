// The GL fixture of the object drawing tests: the kernel with a render
// device (KernelGLFixture) plus texture, render-target and object managers
// wired into the kernel, the object side's device hooks and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../gfx/kernel_gl_support.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "model/device_hooks.h"
#include "model/object_manager.h"
#include "support/log_capture.h"

namespace zqv {

struct ObjectGLFixture : KernelGLFixture {
  std::unique_ptr<LogCapture> log;
  std::unique_ptr<cManTexture> textures;
  std::unique_ptr<cManRenderTarget> targets;
  std::unique_ptr<cManObject> objects;

  void SetUp() override {
    KernelGLFixture::SetUp();
    log = std::make_unique<LogCapture>(LOG_INFO);
    textures = std::make_unique<cManTexture>();
    targets = std::make_unique<cManRenderTarget>(textures.get());
    objects = std::make_unique<cManObject>();
    kernel->m_manTexture = textures.get();
    kernel->m_manRenderTarget = targets.get();
    kernel->m_manObject = objects.get();
    InstallObjectDeviceHooks(device.get());
  }
  void TearDown() override {
    kernel->m_manObject = nullptr;
    objects.reset();
    kernel->m_manRenderTarget = nullptr;
    targets.reset();
    kernel->m_manTexture = nullptr;
    textures.reset();
    log.reset();
    KernelGLFixture::TearDown();
  }
};

}  // namespace zqv

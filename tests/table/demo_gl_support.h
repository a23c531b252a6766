// The process kernel on a real OpenGL context (a hidden window; Xvfb with
// Mesa on test machines) with what a table load needs: texture,
// render-target, object and atlas managers, the model reader and the built
// content package. Include GLEW before this header.
#pragma once

#include <memory>

#include "draw2d/atlas_map.h"
#include "draw2d/sprite_manager.h"
#include "gfx/kernel_gl_support.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/thread_task.h"
#include "model/dat_object.h"
#include "model/device_hooks.h"
#include "model/model_reader.h"
#include "model/object_manager.h"
#include "script/script_links.h"
#include "support/package_mount.h"
#include "table/table.h"
#include "tablephy/mesh_link.h"

namespace zqv::tabletest {

struct DemoGLFixture : KernelGLFixture {
  std::unique_ptr<testsupport::PackageMount> package;
  std::unique_ptr<cManAtlasMap> atlases;
  std::unique_ptr<cRivovidTable> table;

  void SetUp() override {
    KernelGLFixture::SetUp();
    RegisterTablePhysics();
    GetScriptServices() = sScriptServices();
    kernel->m_manTexture = new cManTexture();
    kernel->m_manRenderTarget = new cManRenderTarget(kernel->m_manTexture);
    kernel->m_manObject = new cManObject();
    atlases = std::make_unique<cManAtlasMap>();
    kernel->m_manAtlasMap = atlases.get();
    InstallObjectDeviceHooks(device.get());
    SetModelReader(GetDATModelReader());
    package = std::make_unique<testsupport::PackageMount>(ZQV_CONTENT_PACKAGE);
  }
  void TearDown() override {
    table.reset();
    XThreadTask::RunQueued(true);
    package.reset();
    SetModelReader(nullptr);
    delete kernel->m_manSprite;
    kernel->m_manSprite = nullptr;
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    kernel->m_manAtlasMap = nullptr;
    atlases.reset();
    delete kernel->m_manRenderTarget;
    kernel->m_manRenderTarget = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    KernelGLFixture::TearDown();
  }
};

}  // namespace zqv::tabletest

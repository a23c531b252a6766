// A kernel with a hidden window, a started render device, the camera and the
// texture, shader and sprite managers, for the benchmarks that draw (run
// them under xvfb-run). Include first: it brings in GLEW.
#pragma once

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "draw2d/sprite_manager.h"
#include "fs/mem_file.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"

namespace zqv::bench2d {

class GLKernel {
 public:
  GLKernel(int32_t width, int32_t height) {
    kernel->m_debug = new cXDebug(kernel);
    kernel->m_debug->SetLogLevel(LOG_NONE);
    kernel->m_variableTable = new cVariableTable();
    kernel->m_variableTable->Get("graphics.core.d3d.shader")->SetInt(1);
    kernel->m_clock = new cXClock();
    kernel->m_window = new cXWindow(kernel);
    kernel->m_d3d = new cXD3D(kernel);
    kernel->m_manTexture = new cManTexture();
    kernel->m_manCamera = new cManCamera(kernel);
    kernel->m_manShader = new cManShader();
    kernel->m_manSprite = new cManSprite(kernel);
    std::ifstream in(std::string(ZQV_SOURCE_DIR) + "/content/shader/standard.cxsh", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    cFileMan_MemData::RegisterCopy("shader/standard.cxsh", text.str());
    if (!kernel->m_window->IsReady()) return;
    sWindowSettings settings;
    settings.Set("main", "benchmark", width, height);
    settings.visible = 0;
    kernel->m_window->Configure(settings);
    ready = kernel->m_window->GetCurrentWindow() != nullptr && kernel->m_d3d->Init();
  }
  ~GLKernel() {
    delete kernel->m_manSprite;
    kernel->m_manSprite = nullptr;
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    delete kernel->m_manCamera;
    kernel->m_manCamera = nullptr;
    delete kernel->m_d3d;
    kernel->m_d3d = nullptr;
    delete kernel->m_window;
    kernel->m_window = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
    delete kernel->m_debug;
    kernel->m_debug = nullptr;
    cFileMan_MemData::Unregister("shader/standard.cxsh");
  }
  GLKernel(const GLKernel&) = delete;
  GLKernel& operator=(const GLKernel&) = delete;

  cXKernel* kernel = GetKernel();
  bool ready = false;
};

// Runs the benchmarks, then release(), which frees the scene (with its
// buffers) before the process-wide statics the buffers use go.
template <class Release>
int RunBenchmarks(int argc, char** argv, Release release) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  release();
  return 0;
}

}  // namespace zqv::bench2d

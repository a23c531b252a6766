// The game as it ships, with one more registered switch, "d", so that a
// test can run it with its INFO lines written (the dialog scripts' "print"
// logs at INFO). Built beside the game, where its content is found.
// With ZQV_CABINET_SHOTS naming a folder, a file "request" put there by a
// test is answered at the end of the next frame: the cabinet's screen (the
// minigame's render target) is written beside it as "<request's text>.ppm"
// and the request is removed; each change of the minigame world's readiness
// is logged, so the test knows when the prompt can come.
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "application.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "minigame/kocsi3d/kocsi3d.h"
#include "minigame/world/jzvrender.h"

namespace {

// process-wide: set once before the main loop, read by the frame hook.
void (*g_gameOverlay)(zqv::cXKernel*) = nullptr;
// process-wide: the last readiness logged, -1 with no minigame world.
int32_t g_loggedReadiness = -1;

void WriteCabinetScreen(zqv::cXKernel* kernel, const std::string& file) {
  zqv::cRenderTarget* target =
      kernel->m_manRenderTarget != nullptr ? kernel->m_manRenderTarget->Lookup("rtg_gameRender") : nullptr;
  zqv::cTexture* colour = target != nullptr ? target->GetColorTexture() : nullptr;
  if (colour == nullptr) return;  // no minigame on the cabinet: the request waits
  const int32_t width = colour->GetWidth();
  const int32_t height = colour->GetHeight();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glBindTexture(GL_TEXTURE_2D, colour->GetGLName());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  {
    std::ofstream out(file + ".tmp", std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  }
  std::error_code ignored;
  std::filesystem::rename(file + ".tmp", file, ignored);
}

void AnswerCabinetShot(zqv::cXKernel* kernel) {
  if (g_gameOverlay != nullptr) g_gameOverlay(kernel);
  const zqv::jzvrender* world = zqv::g_kocsi3D != nullptr ? zqv::g_kocsi3D->renderer : nullptr;
  const int32_t readiness = world != nullptr ? static_cast<int32_t>(world->readiness.load()) : -1;
  if (readiness != g_loggedReadiness) {
    g_loggedReadiness = readiness;
    zqv::XLog(zqv::LOG_INFO, "CabinetShots", "minigame world readiness %d", readiness);
  }
  const char* folder = std::getenv("ZQV_CABINET_SHOTS");
  const std::string request = std::string(folder != nullptr ? folder : "") + "/request";
  if (folder == nullptr || !std::filesystem::exists(request)) return;
  std::string name;
  std::ifstream(request) >> name;
  if (name.empty() || name.find('/') != std::string::npos) name = "cabinet";
  const std::string file = std::string(folder) + "/" + name + ".ppm";
  WriteCabinetScreen(kernel, file);
  if (std::filesystem::exists(file)) std::filesystem::remove(request);
}

}  // namespace

int main(int argc, char** argv) {
  zqv::GetMainThread();
  zqv::cXKernel* kernel = zqv::GetKernel();
  zqv::ConfigureApplication(kernel);
  kernel->RegisterSwitch("d");
  if (std::getenv("ZQV_CABINET_SHOTS") != nullptr) {
    // The device exists once the main loop runs: the hook goes in there.
    static void (*gameLoop)(zqv::cXKernel*) = nullptr;  // process-wide: the game's own main loop
    gameLoop = kernel->Hooks().runMainLoop;
    kernel->Hooks().runMainLoop = [](zqv::cXKernel* k) {
      if (k->m_d3d != nullptr) {
        g_gameOverlay = k->m_d3d->Hooks().drawDebugOverlay;
        k->m_d3d->Hooks().drawDebugOverlay = &AnswerCabinetShot;
      }
      if (gameLoop != nullptr) gameLoop(k);
    };
  }
  return kernel->Run(argc, argv) == 1 ? 0 : 1;
}

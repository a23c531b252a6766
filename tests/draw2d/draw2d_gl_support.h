// The shared kernel fixture of the drawing tests with the texture,
// render-target and sprite managers and the game's 2D shaders, for the tests
// that draw and read pixels back (run them under xvfb-run). Include this
// first: it brings in GLEW.
#pragma once

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/sprite_manager.h"
#include "draw2d_test_support.h"
#include "gfx/camera_manager.h"
#include "gfx/kernel_gl_support.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"

namespace zqv::test2d {

struct Draw2DGL : KernelGLFixture {
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 240;

  MemoryFiles files;

  void SetUp() override {
    KernelGLFixture::SetUp();
    kernel->m_debug = new cXDebug(kernel);
    kernel->m_debug->SetLogLevel(LOG_NONE);
    kernel->m_manTexture = new cManTexture();
    kernel->m_manRenderTarget = new cManRenderTarget(kernel->m_manTexture);
    kernel->m_manSprite = new cManSprite(kernel);
    files.Add("shader/standard.cxsh", ReadSourceFile("content/shader/standard.cxsh"));
    files.Add("shader/select.cxsh", ReadSourceFile("content/shader/select.cxsh"));
  }
  void TearDown() override {
    // Sprites first: they hold textures and shaders; GL objects go while
    // the context lives.
    delete kernel->m_manSprite;
    kernel->m_manSprite = nullptr;
    shaders.reset();
    kernel->m_manShader = nullptr;
    delete kernel->m_manRenderTarget;
    kernel->m_manRenderTarget = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    KernelGLFixture::TearDown();
    delete kernel->m_debug;
    kernel->m_debug = nullptr;
  }
  bool Start() { return KernelGLFixture::Start("draw2d test"); }
  // An installed DejaVu file as the memory file "fonts/<file>" beside a
  // font XML "fonts/<xml>.xml" naming it; false without fonts-dejavu-core.
  bool AddDejaVu(const std::string& file, const std::string& xml) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/" + file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return false;
    files.Add("fonts/" + file, bytes);
    files.Add("fonts/" + xml + ".xml", "<font><entrys><entry file=\"" + file + "\" default=\"true\"/></entrys></font>");
    return true;
  }
  // The game's own programs of these names as memory files "shader/<name>".
  void AddContentShaders(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      files.Add(std::string("shader/") + name + ".cxsh",
                ReadSourceFile(std::string("content/shader/") + name + ".cxsh"));
    }
  }
  cManSprite* Sprites() const { return kernel->m_manSprite; }
  cXD3D* Device() const { return kernel->m_d3d; }

  // A registered texture of one colour, loaded from a TGA memory file.
  cTexture* SolidTexture(const std::string& name, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255, int32_t size = 4) {
    std::vector<uint8_t> rgba;
    for (int32_t i = 0; i < size * size; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    files.Add("solid/" + name + ".tga", MakeTGA(size, size, rgba));
    return kernel->m_manTexture->Get("solid/", name, 0, MANAGER_STATIC, false);
  }

  void BeginFrame(float r = 0, float g = 0, float b = 0) {
    Device()->BeginScene(0);
    Device()->Clear(3, r, g, b, 1.0f);
  }
  void EndFrame() { Device()->EndScene(); }

  // The pixel at (x, y) from the top-left corner of the current target.
  static std::vector<uint8_t> Pixel(int32_t x, int32_t y, int32_t height = kHeight) {
    std::vector<uint8_t> rgba(4);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  // Every pixel, rows from the top.
  static std::vector<uint8_t> Pixels(int32_t width = kWidth, int32_t height = kHeight) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> flipped(rgba.size());
    for (int32_t y = 0; y < height; ++y) {
      std::copy_n(rgba.begin() + static_cast<ptrdiff_t>(y) * width * 4, width * 4,
                  flipped.begin() + static_cast<ptrdiff_t>(height - 1 - y) * width * 4);
    }
    return flipped;
  }
};

#define REQUIRE_CONTEXT() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

inline std::vector<uint8_t> RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }

}  // namespace zqv::test2d

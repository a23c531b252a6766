// The "artwork" table on the play screen with the artwork editor the
// application registers (Mesa under Xvfb). Include GLEW before this header.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "../editor/editor_fixture.h"
#include "../table/demo_gl_support.h"
#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/artwork_host.h"
#include "gfx/texture.h"
#include "kernel/controll.h"
#include "kernel/thread.h"
#include "play/pinball_table.h"
#include "play/play_links.h"
#include "support/load_on_worker.h"

namespace zqv::artworktest {

struct ArtworkTable : tabletest::DemoGLFixture {
  std::unique_ptr<c_pinballtable> screen;
  std::unique_ptr<editortest::TempSaveFolder> folder;

  void SetUp() override {
    DemoGLFixture::SetUp();
    GetMainThread();
    kernel->m_controll = new cXControll(kernel);
    kernel->m_clock->SetFrameTime(1.0 / 60.0);
    folder = std::make_unique<editortest::TempSaveFolder>();
    RegisterArtworkEditor();
  }
  void TearDown() override {
    if (screen != nullptr) screen->Exit();
    screen.reset();
    XThreadTask::RunQueued(true);
    SetArtworkEditorFactory(nullptr);
    folder.reset();
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    DemoGLFixture::TearDown();
  }
  cArtworkEditorHost* host = nullptr;
  cEditor2* editor = nullptr;

  // The table loaded and its editor made; false without a display.
  bool LoadWithEditor() {
    if (!Load()) return false;
    screen->OnMessage("init_artwork");
    host = dynamic_cast<cArtworkEditorHost*>(screen->artworkEditor);
    editor = host != nullptr ? host->editor() : nullptr;
    return editor != nullptr;
  }
  // The screen made by `make` once the kernel is up, or a plain one.
  bool Load(const std::function<c_pinballtable*()>& make = {}) {
    if (!Start("artwork table")) return false;
    kernel->m_manSprite = new cManSprite(kernel);
    screen.reset(make ? make() : new c_pinballtable("game"));
    testsupport::RunLoadOnWorker([this] { screen->LoadTable("artwork"); });
    return true;
  }
};

// A texture's pixels, RGBA, bottom row first.
inline std::vector<uint8_t> ReadTexture(cTexture* texture) {
  std::vector<uint8_t> pixels;
  if (texture == nullptr) return pixels;
  pixels.resize(static_cast<size_t>(texture->GetWidth()) * static_cast<size_t>(texture->GetHeight()) * 4);
  glBindTexture(GL_TEXTURE_2D, texture->GetGLName());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return pixels;
}

// 0xAARRGGBB of the pixel at (x, y), y from the bottom row.
inline uint32_t PixelAt(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y) {
  const uint8_t* p = &pixels[static_cast<size_t>((y * width + x) * 4)];
  return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
         (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

}  // namespace zqv::artworktest

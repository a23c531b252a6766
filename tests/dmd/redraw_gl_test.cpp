// The redraws for real (Mesa under Xvfb): the display's targets, the tint,
// atlas frames at their times, redraws queued from another thread, the LCD
// text layer, and the demo animation through the display's own shaders.
// With ZQV_DMD_DUMP naming a folder the pictures are written there as TGA.
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "dmd/internal/settings.h"
#include "dmd_test_support.h"
#include "draw2d/atlas_map.h"
#include "draw2d/draw2d_gl_support.h"
#include "draw2d/font_manager.h"
#include "draw2d/sprite_manager.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"

using namespace zqv;
using namespace zqv::dmdtest;
using zqv::test2d::MakeTGA;
using zqv::test2d::ReadSourceFile;

namespace {

struct RGBA {
  uint8_t r, g, b, a;
  bool operator==(const RGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& out, const RGBA& c) {
  return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
RGBA Unpack(uint32_t word) {
  return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
          static_cast<uint8_t>(word >> 24)};
}

std::vector<uint8_t> ReadDiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes rows of RGBA pixels, top row first, as a 32-bit TGA.
void WriteTGA(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> file = MakeTGA(width, height, rgba);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

struct RedrawGL : test2d::Draw2DGL {
  std::unique_ptr<cDMD> display;
  EventLog events;

  void SetUp() override {
    Draw2DGL::SetUp();
    GetMainThread();
    kernel->m_manAtlasMap = new cManAtlasMap();
    AddContentShaders({"standard_dmd", "dmd", "dmd_big", "dmd_lcd"});
  }
  void TearDown() override {
    display.reset();
    XThreadTask::RunList(XThreadTask::MainQueue());
    delete kernel->m_manFont;  // its pages before the textures
    kernel->m_manFont = nullptr;
    delete kernel->m_manAtlasMap;
    kernel->m_manAtlasMap = nullptr;
    Draw2DGL::TearDown();
  }

  cDMD& MakeDisplay(int32_t mode) {
    display = std::make_unique<cDMD>(kernel, nullptr);
    display->SetDisplayMode(mode);
    display->SetEventSink([this](const std::string& name) { events.Add(name); });
    display->CreateRenderTargets();
    return *display;
  }
  cDMDAnimation* Add(const std::string& name, int32_t frameCount = 0, int32_t fps = 10, float delay = 1.0f) {
    auto animation = std::make_unique<cDMDAnimation>(display.get());
    Fill(*animation, name, 0, std::string(), frameCount, fps, delay, 1);
    cDMDAnimation* raw = animation.get();
    display->StoreAnimation(std::move(animation));
    return raw;
  }
  // An atlas "<name>" of 128 x 32 frames "<name>_001"... of one colour each.
  cAtlasMap* PlainAtlas(const std::string& name, const std::vector<RGBA>& colours) {
    const int32_t height = 32 * static_cast<int32_t>(colours.size());
    std::vector<uint8_t> rgba;
    std::string items;
    for (size_t i = 0; i < colours.size(); ++i) {
      for (int32_t p = 0; p < 128 * 32; ++p) rgba.insert(rgba.end(), {colours[i].r, colours[i].g, colours[i].b, 255});
      char item[160];
      std::snprintf(item, sizeof(item), "<item name=\"%s_%03d\" x=\"0\" y=\"%d\" width=\"128\" height=\"32\"/>",
                    name.c_str(), static_cast<int>(i + 1), static_cast<int>(i * 32));
      items += item;
    }
    files.Add("atlas/" + name + ".tga", MakeTGA(128, height, rgba));
    files.Add("atlas/" + name + ".xml", "<root version=\"4\" linearFilterFix=\"false\"><texture id=\"" + name +
                                            "\"/><items>" + items + "</items></root>");
    return kernel->m_manAtlasMap->Load("atlas/", name, 0);
  }
  RGBA At(cRenderTarget* target, int32_t x, int32_t y) {
    return Unpack(target->GetPixel(2, static_cast<float>(x), static_cast<float>(y), false));
  }
  // The target's pixels, rows from the top of the picture (an off-screen
  // target holds its picture top row first).
  std::vector<uint8_t> Pixels(cRenderTarget* target) {
    const int32_t width = target->GetWidth();
    const int32_t height = target->GetHeight();
    std::vector<uint8_t> rgba;
    for (int32_t row = 0; row < height; ++row) {
      for (int32_t x = 0; x < width; ++x) {
        const RGBA c = At(target, x, row);
        rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
      }
    }
    return rgba;
  }
  void Dump(const std::string& name, int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    const char* folder = std::getenv("ZQV_DMD_DUMP");
    if (folder != nullptr) WriteTGA(std::string(folder) + "/" + name + ".tga", width, height, rgba);
  }
};

TEST_F(RedrawGL, DMDTargetIsClearedToTheTint) {
  REQUIRE_CONTEXT();
  cDMD& dmd = MakeDisplay(DMD_MODE_DMD);
  ASSERT_NE(dmd.GetDisplayTarget(), nullptr);
  EXPECT_EQ(dmd.GetTextLayerTarget(), nullptr) << "a DMD has no text layer";
  EXPECT_EQ(dmd.GetDisplayTarget()->GetWidth(), 128);
  EXPECT_EQ(dmd.GetDisplayTarget()->GetHeight(), 32);
  EXPECT_EQ(dmd.GetDisplayTexture(), dmd.GetDisplayTarget()->GetColorTexture());
  EXPECT_NE(dmd.GetDMDShader(), nullptr);
  EXPECT_NE(dmd.GetDMDBigShader(), nullptr);
  EXPECT_NE(dmd.GetDMDLCDShader(), nullptr);
  EXPECT_NE(dmd.GetStandardShader(), nullptr);
  const std::string name = dmd.GetDisplayTarget()->GetName();
  EXPECT_EQ(name.rfind("_DMD_RT[", 0), 0u) << name;

  dmd.Settings().SetTint(200, 100, 50);
  kernel->m_variableTable->Get("currentPlayer")->SetInt(1);
  iRenderTarget* before = Device()->GetRenderTarget();
  const int32_t level = camera->GetLevel();
  dmd.RedrawDMD(0.0f);
  EXPECT_EQ(At(dmd.GetDisplayTarget(), 3, 3), (RGBA{200, 100, 50, 0}));
  EXPECT_EQ(At(dmd.GetDisplayTarget(), 127, 31), (RGBA{200, 100, 50, 0}));
  EXPECT_EQ(kernel->m_variableTable->Get("DMD_PLAYER")->GetInt(), 2);
  EXPECT_EQ(kernel->m_variableTable->Get("DMD_SCORE")->GetInt64(), 0);
  EXPECT_EQ(Device()->GetRenderTarget(), before) << "the previous target is current again";
  EXPECT_EQ(camera->GetLevel(), level) << "the camera level is popped";
  EXPECT_EQ(Sprites()->GetLayer(), 0) << "the private layer is left";

  // A second display has targets of its own.
  cDMD other(kernel, nullptr);
  other.CreateRenderTargets();
  EXPECT_NE(other.GetDisplayTarget(), dmd.GetDisplayTarget());
  std::string error;
  EXPECT_TRUE(Device()->GetGLErrorName(&error)) << error;
}

TEST_F(RedrawGL, ModeTwoMakesNoTargets) {
  REQUIRE_CONTEXT();
  cDMD dmd(kernel, nullptr);
  dmd.SetNoDisplay();
  dmd.CreateRenderTargets();
  EXPECT_EQ(dmd.GetDisplayTarget(), nullptr);
  EXPECT_EQ(dmd.GetDisplayTexture(), nullptr);
}

TEST_F(RedrawGL, AtlasFramesShowAtTheirTimes) {
  REQUIRE_CONTEXT();
  cDMD& dmd = MakeDisplay(DMD_MODE_DMD);
  cAtlasMap* atlas = PlainAtlas("plain", {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}});
  ASSERT_NE(atlas, nullptr);
  cDMDAnimation* a = Add("frames", 3, 10, 1.0f);
  atlas->RefAdd();
  a->atlas = atlas;
  dmd.PlayAnimation("frames");
  cRenderTarget* target = dmd.GetDisplayTarget();

  dmd.RedrawDMD(0.15f);  // drawn at 0 s
  EXPECT_EQ(At(target, 64, 16), (RGBA{255, 0, 0, 255}));
  dmd.RedrawDMD(0.1f);  // at 0.15 s
  EXPECT_EQ(At(target, 64, 16), (RGBA{0, 255, 0, 255}));
  dmd.RedrawDMD(0.0f);  // at 0.25 s
  EXPECT_EQ(At(target, 10, 5), (RGBA{0, 0, 255, 255}));
  const float pageTime = dmd.GetPageTime();
  dmd.RedrawDMD(0.0f);
  EXPECT_EQ(At(target, 10, 5), (RGBA{0, 0, 255, 255})) << "dt 0 redraws the same frame";
  EXPECT_FLOAT_EQ(a->time, 0.25f);
  EXPECT_FLOAT_EQ(dmd.GetPageTime(), pageTime);
  EXPECT_EQ(atlas->GetTexture()->GetTextureGL()->GetMagFilter(), 1) << "nearest: one texel a dot";

  dmd.RedrawDMD(0.1f);
  dmd.RedrawDMD(0.0f);  // at 0.35 s: past the frames, nothing of its own
  EXPECT_EQ(At(target, 64, 16), (RGBA{0, 0, 0, 0}));
  a->showRemaining = 1;
  dmd.RedrawDMD(0.0f);
  EXPECT_EQ(At(target, 64, 16), (RGBA{0, 0, 255, 255})) << "the last frame held";
  a->inverse = 1;
  dmd.RedrawDMD(0.0f);
  EXPECT_EQ(At(target, 64, 16), (RGBA{255, 0, 0, 255})) << "backwards the last frame is the first";

  // A collected atlas is never drawn again.
  kernel->m_manAtlasMap->ClearUp(atlas);
  atlas->RefSub();
  kernel->m_manAtlasMap->GC();
  dmd.RedrawDMD(0.0f);
  EXPECT_EQ(At(target, 64, 16), (RGBA{0, 0, 0, 0}));
  a->atlas = nullptr;
}

TEST_F(RedrawGL, RedrawsQueuedFromAnotherThreadEachAdvanceByTheirOwnStep) {
  REQUIRE_CONTEXT();
  cDMD& dmd = MakeDisplay(DMD_MODE_DMD);
  cDMDAnimation* a = Add("a", 10, 10, 10.0f);
  dmd.PlayAnimation("a");
  const size_t queued = XThreadTask::MainQueue().GetCount();
  std::thread physics([&dmd] {
    dmd.Update(0.125f);
    dmd.Update(0.25f);
    dmd.Update(0.0f);
    dmd.Update(0.5f);
  });
  physics.join();
  EXPECT_EQ(XThreadTask::MainQueue().GetCount(), queued + 4) << "one redraw per step";
  EXPECT_EQ(a->time, 0.0f) << "nothing runs before the main thread's pass";
  XThreadTask::RunQueued(true);
  EXPECT_FLOAT_EQ(a->time, 0.875f);
  EXPECT_FLOAT_EQ(dmd.GetPageTime(), 0.875f);

  // On the main thread the redraw runs at once.
  dmd.Update(0.125f);
  EXPECT_FLOAT_EQ(a->time, 1.0f);
}

// Draws a white quad into the text layer on its first redraw only.
class OnceText : public cDMDAnimation {
 public:
  using cDMDAnimation::cDMDAnimation;
  void DrawTextLayer(float) override {
    if (drawn++ > 0) return;
    cManSprite* sprites = owner->GetSpriteManager();
    sprites->RaiseLayer();
    sprites->AddQuad(0.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFFu, white, 0, nullptr);
    sprites->Render(true, false);
    sprites->LowerLayer();
  }
  cTexture* white = nullptr;
  int drawn = 0;
};

TEST_F(RedrawGL, LCDTextLayerIsClearedEveryRedrawAndCopiedOntoTheScreen) {
  REQUIRE_CONTEXT();
  cDMD& dmd = MakeDisplay(DMD_MODE_LCD);
  ASSERT_NE(dmd.GetTextLayerTarget(), nullptr);
  EXPECT_EQ(dmd.GetDisplayTarget()->GetWidth(), 512);
  EXPECT_EQ(dmd.GetTextLayerTarget()->GetHeight(), 256);
  EXPECT_EQ(dmd.GetDisplayTexture()->GetTextureGL()->GetMagFilter(), 0) << "the colour screen is smoothed";
  files.Add("solid/white.tga", MakeTGA(4, 4));
  auto idle = std::make_unique<OnceText>(&dmd);
  idle->name = "default";
  idle->white = kernel->m_manTexture->Get("solid/", "white", 0, MANAGER_STATIC, false);
  OnceText* text = idle.get();
  dmd.StoreAnimation(std::move(idle));
  dmd.SetIdleAnimation("default");
  dmd.Settings().SetTint(0, 0, 80);

  dmd.RedrawLCD(0.1f);
  cRenderTarget* layer = dmd.GetTextLayerTarget();
  const RGBA white{255, 255, 255, 255};
  const RGBA clear{0, 0, 0, 0};
  const int32_t left = 64;
  const int32_t right = 448;
  EXPECT_EQ(At(layer, left, 128), white);
  EXPECT_EQ(At(layer, right, 128), clear);
  EXPECT_EQ(At(dmd.GetDisplayTarget(), left, 128), white) << "the text-copy path draws the layer over the page";
  EXPECT_EQ(At(dmd.GetDisplayTarget(), right, 128), (RGBA{0, 0, 80, 0}));
  Dump("lcd_text_layer", 512, 256, Pixels(dmd.GetDisplayTarget()));

  dmd.RedrawLCD(0.1f);
  EXPECT_EQ(text->drawn, 2);
  EXPECT_EQ(At(layer, left, 128), clear) << "a redraw without text leaves the layer empty";
  EXPECT_EQ(At(dmd.GetDisplayTarget(), left, 128), (RGBA{0, 0, 80, 0}));
}

TEST_F(RedrawGL, DemoSpinThroughTheDisplayShaders) {
  REQUIRE_CONTEXT();
  const std::string generated = ZQV_GENERATED_CONTENT;
  for (const char* file :
       {"anim/demo/dmd_spin.png", "anim/demo/dmd_spin.xml", "texture/dotmatrix2.png", "texture/dotmatrixLCD.png"}) {
    std::vector<uint8_t> bytes = ReadDiskFile(generated + "/" + file);
    ASSERT_FALSE(bytes.empty()) << file;
    files.Add(file, bytes);
  }
  cDMD& dmd = MakeDisplay(DMD_MODE_DMD);
  EXPECT_NE(dmd.GetDotTexture(), nullptr);
  EXPECT_EQ(dmd.GetDotTexture(), kernel->m_manTexture->Search("dotmatrix2"));
  cAtlasMap* atlas = kernel->m_manAtlasMap->Load("anim/demo/", "dmd_spin", 0);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->GetItemCount(), 8);
  const sAtlasItem* first = atlas->FindItem("dmd_spin_001");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 128.0f);
  EXPECT_EQ(first->height, 32.0f);
  EXPECT_NE(atlas->FindItem("dmd_spin_008"), nullptr);

  cDMDAnimation* spin = Add("spin", 8, 8, 1.0f);
  atlas->RefAdd();
  spin->atlas = atlas;
  spin->showRemaining = 1;  // the last frame stays for the shader's view
  dmd.Settings().SetTint(16, 8, 0);
  dmd.PlayAnimation("spin");
  std::vector<uint8_t> strip;
  for (int frame = 0; frame < 8; ++frame) {
    dmd.RedrawDMD(0.125f);
    const std::vector<uint8_t> pixels = Pixels(dmd.GetDisplayTarget());
    strip.insert(strip.end(), pixels.begin(), pixels.end());
    EXPECT_EQ(At(dmd.GetDisplayTarget(), 64, 16).r, 255) << "the star's hub is lit in frame " << frame + 1;
  }
  Dump("dmd_spin_frames", 128, 32 * 8, strip);

  // The player's view: the display texture through "dmd_big", tinted.
  dmd.Settings().SetColorDMD(1.0f, 0.45f, 0.1f);
  dmd.Update(0.0f);
  cShader* big = dmd.GetDMDBigShader();
  ASSERT_NE(big, nullptr);
  ASSERT_NE(big->findVariable("colorDMD"), nullptr);
  float colour[3] = {};
  big->findVariable("colorDMD")->getFloat3(colour, 0);
  EXPECT_EQ(colour[1], 0.45f) << "Update writes the tint";
  Device()->BeginScene(0);
  Device()->Clear(3, 0, 0, 0, 1);
  Sprites()->DrawFullscreenPass(0, big, dmd.GetDisplayTexture());
  std::vector<uint8_t> screen(320 * 240 * 4);
  glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
  Device()->EndScene();
  std::vector<uint8_t> rows;
  for (int32_t y = 239; y >= 0; --y)
    rows.insert(rows.end(), screen.begin() + y * 320 * 4, screen.begin() + (y + 1) * 320 * 4);
  Dump("dmd_big_screen", 320, 240, rows);
  // The hub's dots, in the middle of the screen, glow in the tint.
  const uint8_t* centre = nullptr;
  for (int32_t y = 105; y < 135; ++y) {
    for (int32_t x = 150; x < 170; ++x) {
      const uint8_t* p = &rows[(y * 320 + x) * 4];
      if (centre == nullptr || p[0] > centre[0]) centre = p;
    }
  }
  EXPECT_GT(centre[0], 200);
  EXPECT_NEAR(centre[1], 0.45 * centre[0], 12);
  EXPECT_LT(centre[2], 60);
  std::string error;
  EXPECT_TRUE(Device()->GetGLErrorName(&error)) << error;
}

// The demo table's display as the game loads it: its animation file, its
// fonts and its atlas; the idle page shows the score and the player line.
TEST_F(RedrawGL, DemoIdlePageShowsTheScore) {
  REQUIRE_CONTEXT();
  const std::string generated = ZQV_GENERATED_CONTENT;
  for (const char* file :
       {"anim/demo/dmd_spin.png", "anim/demo/dmd_spin.xml", "texture/dotmatrix2.png", "texture/dotmatrixLCD.png",
        "font/dmd_small.fnt", "font/dmd_small_0.png", "font/dmd_big.fnt", "font/dmd_big_0.png"}) {
    files.Add(file, ReadDiskFile(generated + "/" + file));
  }
  files.Add("script/demo/demo_animation.xml", ReadSourceFile("content/script/demo/demo_animation.xml"));
  kernel->m_manFont = new cManFont();
  ASSERT_NE(kernel->m_manFont->CreateFont("font/", "dmd_small"), nullptr);
  ASSERT_NE(kernel->m_manFont->CreateFont("font/", "dmd_big"), nullptr);

  display = std::make_unique<cDMD>(kernel, nullptr);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(display->LoadAnimations("script/demo/", "demo"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "every animation reads";
  display->CreateRenderTargets();
  EXPECT_EQ(display->Settings().GetSoundChannels(), (std::vector<int16_t>{6, 7}));
  for (const char* id : {"game_start", "ball_1", "ball_2", "ball_3", "jackpot", "tilt_warning", "game_over",
                         "end-sensorbonus", "end-totalscore", "default"}) {
    EXPECT_NE(display->FindAnimation(id), nullptr) << id;
  }
  EXPECT_EQ(display->FindAnimation("jackpot")->frameCount, 8);
  ASSERT_NE(display->GetIdleAnimation(), nullptr);
  display->ResetToIdle();

  cRenderTarget* target = display->GetDisplayTarget();
  auto lit = [&](const std::vector<uint8_t>& pixels) {
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) count += pixels[i] > 128 ? 1 : 0;
    return count;
  };
  kernel->m_variableTable->Get("eBall")->SetInt(1);
  display->RedrawDMD(0.02f);
  const std::vector<uint8_t> zero = Pixels(target);
  Dump("demo_idle_0", 128, 32, zero);
  EXPECT_GT(lit(zero), 60) << "the score and the player line light dots";

  display->AddBallScore(1234567, 1, false);
  display->RedrawDMD(0.02f);
  const std::vector<uint8_t> points = Pixels(target);
  Dump("demo_idle_points", 128, 32, points);
  EXPECT_NE(points, zero) << "the score changed";
  EXPECT_GT(lit(points), lit(zero)) << "seven digits light more dots than one";

  // A bonus page through the same fonts.
  kernel->m_variableTable->Get("dmd_sensor_add")->SetInt(3);
  display->ShowBonusCount(1);
  display->RedrawDMD(0.02f);
  Dump("demo_bonus", 128, 32, Pixels(target));
  EXPECT_EQ(display->GetCurrentAnimation(), display->FindAnimation("end-sensorbonus"));
}

}  // namespace

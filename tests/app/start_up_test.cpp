#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "components.h"
#include "draw2d/atlas_map.h"
#include "draw2d/font_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/thread_pool.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "online/score_board.h"
#include "online/web_debug_server.h"
#include "platform/socket.h"
#include "script/script_links.h"
#include "support/in_content_folder.h"
#include "table/table_frame.h"
#include "ui/controls/dialog_slider.h"
#include "ui/dialog_registry.h"

using namespace zqv;

namespace {

std::vector<std::string> ScreenNames(cXEventControl* screens) {
  std::vector<std::string> names;
  for (auto* node = screens->GetFirstEntry(); node != nullptr; node = node->next) {
    names.push_back(node->entry->GetName());
  }
  return names;
}

// A kernel configured as ApplicationMain configures it, initialised with
// the command line; null when there is no display for the window.
cXKernel* StartKernel(uint32_t flags, std::vector<const char*> argv) {
  auto* kernel = new cXKernel();
  ConfigureApplication(kernel);
  kernel->SetConfig(flags, &OnApplicationStart, &OnApplicationFrame, &OnApplicationExit);
  testing::internal::CaptureStdout();  // the media folder line
  kernel->Init(static_cast<int>(argv.size()), argv.data());
  testing::internal::GetCapturedStdout();
  if (kernel->m_window == nullptr || !kernel->m_window->IsReady()) {
    delete kernel;
    return nullptr;
  }
  return kernel;
}

TEST(StartUp, RegistersTheScreensAndStartsOnTheMenuWithAHiddenWindow) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  cXKernel* kernel = StartKernel(kApplicationFlags, {"rivovid"});
  if (kernel == nullptr) GTEST_SKIP() << "no display for GLFW";
  EXPECT_FALSE(kernel->HasSwitch("editor"));
  ASSERT_TRUE(OnApplicationStart(kernel));

  ASSERT_EQ(kernel->m_window->GetWindowCount(), 1u);
  cWindow* main = kernel->m_window->GetWindow(0);
  EXPECT_FALSE(main->IsShown()) << "hidden when the start-up returns";
  EXPECT_EQ(main->GetTitle(), "Brivanta_Rivovid " + GetBuildDate() + " " + GetBuildId());
  ASSERT_NE(kernel->m_scoreBoard, nullptr);
  EXPECT_TRUE(kernel->m_scoreBoard->IsReady());
  EXPECT_NE(kernel->m_achievements, nullptr);
  EXPECT_EQ(kernel->m_advertising, nullptr) << "the application leaves the ad-service flag clear";

  cXEventControl* screens = kernel->m_eventControl;
  EXPECT_EQ(ScreenNames(screens), (std::vector<std::string>{"menu", "loading", "game"}));
  ASSERT_NE(screens->GetPendingEntry(), nullptr);
  EXPECT_STREQ(screens->GetPendingEntry()->GetName(), "menu");
  EXPECT_EQ(kernel->m_clock->GetElapsedTime(), 1.0f / 60.0f);
  ASSERT_NE(kernel->m_variableTable, nullptr);
  EXPECT_EQ(kernel->m_variableTable->Get("graphics.core.d3d.shader")->GetInt(), 1);
  EXPECT_EQ(kernel->m_variableTable->Get("kernel.fileman.convertolower")->GetInt(), 0);
  ASSERT_NE(kernel->m_controll, nullptr);
  EXPECT_EQ(kernel->m_controll->GetCursorHideDelay(), 5.0f);

  ASSERT_NE(kernel->m_manCamera, nullptr);
  EXPECT_EQ(kernel->m_manCamera->GetLevel(), 1) << "the default 3D level over the device's 2D level";
  EXPECT_FLOAT_EQ(kernel->m_manCamera->GetNear(), 0.01f);
  EXPECT_FLOAT_EQ(kernel->m_manCamera->GetFar(), 1000.0f);
  EXPECT_EQ(kernel->m_d3d->GetDeviceId(), CXD3D_DEVICEID_PC);

  screens->Update();  // first frame: the menu starts and shows the window
  EXPECT_STREQ(screens->GetCurrentEntry()->GetName(), "menu");
  EXPECT_TRUE(main->IsShown());
  delete kernel;
}

TEST(StartUp, TheEditorSwitchAddsTheEditorScreenAndStartsOnIt) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  cXKernel* kernel = StartKernel(kApplicationFlags, {"rivovid", "-editor"});
  if (kernel == nullptr) GTEST_SKIP() << "no display for GLFW";
  EXPECT_TRUE(kernel->HasSwitch("editor"));
  EXPECT_FALSE(kernel->HasSwitch("cheat"));
  ASSERT_TRUE(OnApplicationStart(kernel));
  cXEventControl* screens = kernel->m_eventControl;
  EXPECT_EQ(ScreenNames(screens), (std::vector<std::string>{"menu", "loading", "game", "editor"}));
  ASSERT_NE(screens->GetPendingEntry(), nullptr);
  EXPECT_STREQ(screens->GetPendingEntry()->GetName(), "editor");
  delete kernel;
}

TEST(StartUp, LoadsTheStandardShaderFromTheContentPackage) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  cXKernel* kernel = StartKernel(kApplicationFlags, {"rivovid"});
  if (kernel == nullptr) GTEST_SKIP() << "no display for GLFW";
  ASSERT_NE(kernel->m_manShader, nullptr) << "the shader manager is a kernel component";
  ASSERT_TRUE(OnApplicationStart(kernel));

  cShader* standard = kernel->m_manShader->Search("standard");
  ASSERT_NE(standard, nullptr) << "shader/standard.cxsh from Content/base.ask";
  EXPECT_EQ(standard->GetFolder(), "shader/");
  EXPECT_EQ(standard->getStages().size(), 2u);
  EXPECT_NE(standard->findVariable("Texture0"), nullptr);
  EXPECT_EQ(standard->getProgram(), 0u) << "compiled at its first draw";
  kernel->m_manShader->Bind(standard);
  standard->prepare(kGFXVertexFormat);
  EXPECT_NE(standard->getProgram(), 0u) << "the packed text compiles on the game's context";
  delete kernel;
}

// What the 2D content test found, on the process kernel inside the game's
// start (fonts and atlases reach their managers through GetKernel).
struct s2DContent {
  bool ran = false;
  bool outlineFonts = false;
  bool monospaced = false;
  size_t pixelGlyphs = 0;
  bool pixelPage = false;
  int32_t atlasItems = 0;
  int32_t arrowTurned = 0;
  float starRealWidth = 0.0f;
};
s2DContent g_2dContent;

// The 2D content of the package: the generated outline fonts behind the font
// XMLs, the generated bitmap font and the demo atlas.
TEST(StartUp, FontsAndTheDemoAtlasLoadFromTheContentPackage) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  cXKernel* kernel = GetKernel();
  ConfigureApplication(kernel);
  g_2dContent = s2DContent{};
  kernel->Hooks().runMainLoop = [](cXKernel* k) {
    if (!k->m_window->IsReady() || k->m_d3d == nullptr) return;
    g_2dContent.ran = true;
    cFont* ui = k->m_manFont->CreateFont("font/", "ui");
    cFont* mono = k->m_manFont->CreateFont("font/", "qx_font");
    g_2dContent.outlineFonts =
        ui != nullptr && mono != nullptr && ui->IsOutline() && mono->IsOutline() && ui->FindGlyph(0xFFFD) != nullptr;
    if (mono != nullptr) {
      mono->RenderGlyph('i');
      mono->RenderGlyph('W');
      mono->BuildGlyphAtlas();
      g_2dContent.monospaced = mono->FindGlyph('i')->advance == mono->FindGlyph('W')->advance;
    }
    if (cFont* pixel = k->m_manFont->CreateFont("font/", "pixel")) {
      g_2dContent.pixelGlyphs = pixel->GetGlyphs().size();
      g_2dContent.pixelPage = pixel->GetPage(0) != nullptr && !pixel->IsOutline();
    }
    if (cAtlasMap* atlas = k->m_manAtlasMap->Load("texture/demo/", "demo_atlas", 0)) {
      g_2dContent.atlasItems = atlas->GetItemCount();
    }
    if (sAtlasItem* arrow = k->m_manAtlasMap->FindItem("arrow")) g_2dContent.arrowTurned = arrow->rotate;
    if (sAtlasItem* star = k->m_manAtlasMap->FindItem("star")) g_2dContent.starRealWidth = star->realWidth;
  };
  const char* argv[] = {"rivovid"};
  testing::internal::CaptureStdout();
  kernel->Run(1, argv);  // deletes the kernel
  testing::internal::GetCapturedStdout();
  if (!g_2dContent.ran) GTEST_SKIP() << "no display for GLFW";
  EXPECT_TRUE(g_2dContent.outlineFonts) << "font/ui.xml and font/qx_font.xml over the packed outline fonts";
  EXPECT_TRUE(g_2dContent.monospaced) << "the overlay's font is Rivovid Pixel Mono";
  EXPECT_EQ(g_2dContent.pixelGlyphs, 96u) << "font/pixel.fnt";
  EXPECT_TRUE(g_2dContent.pixelPage);
  EXPECT_EQ(g_2dContent.atlasItems, 5) << "texture/demo/demo_atlas.xml";
  EXPECT_EQ(g_2dContent.arrowTurned, 1);
  EXPECT_EQ(g_2dContent.starRealWidth, 64.0f);
}

// What the menu test saw at the end of a menu frame, right before the swap.
struct sMenuFrame {
  bool ran = false;
  bool pictureUploaded = false;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
  // The picture's own texels under the window's four corner probes.
  std::vector<std::vector<int>> pictureCorners;
};
sMenuFrame g_menuFrame;

// Well inside the window's corners, where the stretched picture is flat.
constexpr int32_t kCornerInset = 6;

// The menu's frames show the picture from the content package, upright:
// each window corner shows the picture's own colour there (the top and the
// bottom of the picture differ). The game runs on the
// process kernel (GetKernel), which textures and shaders reach, as main()
// runs it; the main loop is replaced by a few frames.
TEST(StartUp, MenuShowsThePictureFromTheContentPackage) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  cXKernel* kernel = GetKernel();
  ConfigureApplication(kernel);
  g_menuFrame = sMenuFrame{};
  kernel->Hooks().runMainLoop = [](cXKernel* k) {
    if (!k->m_window->IsReady() || k->m_eventControl == nullptr || k->m_d3d == nullptr) return;
    g_menuFrame.ran = true;
    for (int frame = 0; frame < 4; ++frame) k->m_eventControl->Update();
    cTexture* picture = k->m_manTexture->Search("splash");
    g_menuFrame.pictureUploaded = picture != nullptr && picture->GetGLName() != 0;
    g_menuFrame.width = k->m_d3d->GetWidth();
    g_menuFrame.height = k->m_d3d->GetHeight();
    g_menuFrame.pixels.assign(static_cast<size_t>(g_menuFrame.width) * static_cast<size_t>(g_menuFrame.height) * 4, 0);
    if (picture != nullptr) {
      const float w = static_cast<float>(g_menuFrame.width);
      const float h = static_cast<float>(g_menuFrame.height);
      const float near = (static_cast<float>(kCornerInset) + 0.5f);
      const float u[2] = {near / w, 1.0f - near / w};
      const float v[2] = {near / h, 1.0f - near / h};
      for (float y : v) {
        for (float x : u) {
          const uint32_t texel = picture->GetPixel(x, y, true);
          g_menuFrame.pictureCorners.push_back({static_cast<int>(texel & 0xFF), static_cast<int>((texel >> 8) & 0xFF),
                                                static_cast<int>((texel >> 16) & 0xFF)});
        }
      }
    }
    k->m_d3d->Hooks().drawDebugOverlay = [](cXKernel*) {
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, g_menuFrame.width, g_menuFrame.height, GL_RGBA, GL_UNSIGNED_BYTE, g_menuFrame.pixels.data());
    };
    k->m_eventControl->Update();
    k->m_d3d->Hooks().drawDebugOverlay = nullptr;
  };
  const char* argv[] = {"rivovid"};
  testing::internal::CaptureStdout();
  kernel->Run(1, argv);  // deletes the kernel
  testing::internal::GetCapturedStdout();
  if (!g_menuFrame.ran) GTEST_SKIP() << "no display for GLFW";

  EXPECT_TRUE(g_menuFrame.pictureUploaded) << "texture/menu/splash from Content/base.ask";
  const int32_t width = g_menuFrame.width;
  const int32_t height = g_menuFrame.height;
  ASSERT_GT(width, 40);
  ASSERT_GT(height, 40);
  auto at = [&](int32_t x, int32_t yFromTop) {
    const uint8_t* p =
        &g_menuFrame.pixels[(static_cast<size_t>(height - 1 - yFromTop) * static_cast<size_t>(width) + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const int32_t in = kCornerInset;
  ASSERT_EQ(g_menuFrame.pictureCorners.size(), 4u);
  const std::vector<int> shown[4] = {at(in, in), at(width - 1 - in, in), at(in, height - 1 - in),
                                     at(width - 1 - in, height - 1 - in)};
  const char* names[4] = {"top left", "top right", "bottom left", "bottom right"};
  for (int corner = 0; corner < 4; ++corner) {
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(shown[corner][channel], g_menuFrame.pictureCorners[corner][channel], 4)
          << names[corner] << ", channel " << channel;
    }
  }
  EXPECT_NE(g_menuFrame.pictureCorners[0], g_menuFrame.pictureCorners[2]) << "the picture's top and bottom differ";
  EXPECT_NE(at(width / 2, height / 4), (std::vector<int>{0, 0, 0})) << "not a cleared frame";
}

// The menu's dialog set holds the lobby pages, and the option sliders'
// scripts write the texts the lobby puts into its data.
struct sNetworkPages {
  bool ran = false;
  std::vector<std::string> missing;
  std::vector<std::string> texts;
};
sNetworkPages g_networkPages;

TEST(StartUp, TheMenuHasTheLobbyPagesAndTheirOptionTexts) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  cXKernel* kernel = GetKernel();
  ConfigureApplication(kernel);
  g_networkPages = sNetworkPages{};
  kernel->Hooks().runMainLoop = [](cXKernel* k) {
    if (!k->m_window->IsReady() || k->m_eventControl == nullptr) return;
    g_networkPages.ran = true;
    for (int frame = 0; frame < 2; ++frame) k->m_eventControl->Update();
    for (const char* name :
         {"network_menu", "network_lobbysearch", "network_lobbysearch_grid", "network_lobbysearch_info",
          "lobby_join_12", "lobby_info_12", "network_lobby", "network_lobbysync", "network_chatbox", "network_textbox",
          "player_icon_04", "player_promote_04", "network_lobby_player_window_04", "change_network_table",
          "network_create_button_failed_back", "network_join_button_failed_back",
          "network_lobby_options_button_back"}) {
      if (FindDialog(name) == nullptr) g_networkPages.missing.push_back(name);
    }
    auto slide = [k](const char* slider, float value, const char* variable) {
      if (auto* control = static_cast<cDialogSlider*>(FindDialogSlider(slider))) control->SetValue(value, false, false);
      k->m_eventControl->Update();
      cVariable* written = k->m_variableTable->Get(variable);
      g_networkPages.texts.push_back(written != nullptr ? written->GetString() : "<none>");
    };
    slide("switch_network_ball", 1.0f, "options_network_ball");
    slide("switch_network_ball", 0.0f, "options_network_ball");
    slide("switch_network_physics", 1.0f, "options_network_physics");
    slide("switch_network_type", 1.0f, "options_network_type");
    slide("switch_network_type", 2.0f, "options_network_type");
    slide("switch_network_type", 0.0f, "options_network_type");
    cVariable* type = k->m_variableTable->Get("network_type");
    g_networkPages.texts.push_back(type != nullptr ? std::to_string(type->GetInt()) : "<none>");
  };
  const char* argv[] = {"rivovid"};
  testing::internal::CaptureStdout();
  kernel->Run(1, argv);  // deletes the kernel
  testing::internal::GetCapturedStdout();
  if (!g_networkPages.ran) GTEST_SKIP() << "no display for GLFW";
  EXPECT_TRUE(g_networkPages.missing.empty()) << g_networkPages.missing.front();
  EXPECT_EQ(g_networkPages.texts, (std::vector<std::string>{"5 BALLS", "3 BALLS", "SIMULATION",
                                                            "FRIENDS AND\nINVITE ONLY", "INVITE ONLY", "PUBLIC", "0"}));
}

// Counts the steps the controller gives it (start, entry, frames).
class CountingScreen : public iBaseEventEntry {
 public:
  explicit CountingScreen(int32_t* frames) : iBaseEventEntry("menu"), frames_(frames) {}
  int Init() override { return ++*frames_; }
  int Enter() override { return ++*frames_; }
  int Update() override { return ++*frames_; }

 private:
  int32_t* frames_;
};

// Kernels one after another in one process, as the app's tests run them:
// each frame steps the screens of the kernel it is given, never the deleted
// screens of an earlier one.
TEST(StartUp, FrameCallbackStepsTheScreensOfEachKernelInTurn) {
  for (int32_t run = 0; run < 3; ++run) {
    cXKernel kernel;
    kernel.m_eventControl = new cXEventControl(&kernel);
    int32_t frames = 0;
    auto* menu = new CountingScreen(&frames);
    ASSERT_TRUE(kernel.m_eventControl->AddEntry(menu));
    kernel.m_eventControl->SetNextEntry(menu);
    EXPECT_TRUE(OnApplicationFrame(&kernel));
    EXPECT_TRUE(OnApplicationFrame(&kernel));
    EXPECT_EQ(frames, 2) << "run " << run;
    delete kernel.m_eventControl;  // deletes the screen too
    kernel.m_eventControl = nullptr;
    EXPECT_FALSE(OnApplicationFrame(&kernel)) << "no screens, no frame";
  }
  EXPECT_FALSE(OnApplicationFrame(nullptr));
}

TEST(StartUp, AlternateEntryRegistersNoSwitch) {
  cXKernel kernel;
  ConfigureAlternateApplication(&kernel);
  EXPECT_EQ(kernel.GetName(), "vollmark_briv");
  kernel.SetConfig(0, nullptr, nullptr, nullptr);  // the filter alone, no components
  const char* argv[] = {"minigames", "-vr", "-rotate", "left", "level1"};
  testing::internal::CaptureStdout();
  kernel.Init(5, argv);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(kernel.HasSwitch("vr"));
  EXPECT_FALSE(kernel.HasSwitch("rotate"));
  EXPECT_EQ(kernel.GetArgumentCount(), 3);
}

TEST(StartUp, DebugServerSwitchOnlyInDebugServerBuilds) {
  cXKernel kernel;
  ConfigureApplication(&kernel);
  kernel.SetConfig(0, nullptr, nullptr, nullptr);
  const char* argv[] = {"rivovid", "-debugServer"};
  testing::internal::CaptureStdout();
  kernel.Init(2, argv);
  testing::internal::GetCapturedStdout();
#ifdef ZQV_DEBUG_SERVER
  EXPECT_TRUE(kernel.HasSwitch("debugServer"));
#else
  EXPECT_FALSE(kernel.HasSwitch("debugServer"));
  EXPECT_EQ(StartDebugServer(&kernel, 0), nullptr);
#endif
}

TEST(StartUp, DebugServerAttachesToLogAndScriptAndStopsBeforeTheComponents) {
  cXKernel kernel;
  kernel.SetApplication(std::make_unique<cApplication>());
  kernel.RegisterSwitch("debugServer");
  kernel.SetConfig(CXKERNEL_FLAG_DEBUG, nullptr, nullptr, nullptr);
  const char* argv[] = {"rivovid", "-debugServer", "-nolog"};
  kernel.RegisterSwitch("nolog");
  testing::internal::CaptureStdout();
  kernel.Init(3, argv);
  testing::internal::GetCapturedStdout();
  cWebDebugServer* server = StartDebugServer(&kernel, 0);
  ASSERT_NE(server, nullptr);
  EXPECT_GT(server->GetPort(), 0);
  EXPECT_EQ(GetScriptServices().debugServer, server);
  EXPECT_EQ(StartDebugServer(&kernel, 0), nullptr) << "one server per application";
  kernel.GetDebug()->Log(LOG_INFO, "T", "reaches the server's log hook");
  EXPECT_TRUE(OnApplicationExit(&kernel));
  cSocket late("127.0.0.1", server->GetPort());
  EXPECT_EQ(late.GetHandle(), -1) << "stopped";
  EXPECT_EQ(GetScriptServices().debugServer, server) << "kept for the scripts the components delete";
  kernel.SetApplication(nullptr);
  EXPECT_EQ(GetScriptServices().debugServer, nullptr) << "gone with the application";
}

TEST(StartUp, MissingComponentFailsTheCheckBeforeTheScreens) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  cXKernel* kernel = StartKernel(kApplicationFlags & ~CXKERNEL_FLAG_SCOREBOARD, {"rivovid"});
  if (kernel == nullptr) GTEST_SKIP() << "no display for GLFW";
  EXPECT_FALSE(OnApplicationStart(kernel));
  EXPECT_EQ(kernel->m_window->GetWindowCount(), 1u) << "the window was made before the check";
  EXPECT_EQ(kernel->m_eventControl->GetFirstEntry(), nullptr);
  delete kernel;
}

// Started where there is no content package, the start says why (the
// message box stand-in writes to standard error) and makes no window and no
// screen, so the main loop ends at once.
TEST(StartUp, WithoutItsContentTheStartSaysWhyAndOpensNoWindow) {
  char pattern[] = "/tmp/zqv_no_content_XXXXXX";
  const char* empty = mkdtemp(pattern);
  ASSERT_NE(empty, nullptr);
  {
    testsupport::InContentFolder folder(empty);
    ASSERT_TRUE(folder.Entered()) << empty;
    cXKernel* kernel = StartKernel(kApplicationFlags, {"rivovid"});
    if (kernel == nullptr) GTEST_SKIP() << "no display for GLFW";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OnApplicationStart(kernel));
    const std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("The game cannot start: No content package in Content/"), std::string::npos) << box;
    EXPECT_EQ(kernel->m_window->GetWindowCount(), 0u);
    EXPECT_EQ(kernel->m_eventControl->GetFirstEntry(), nullptr);
    delete kernel;
  }
  rmdir(empty);
}

// The kernel deletes its clock and the rest right after the exit hook, so the
// hook lets a physics step still on its worker end first: while the step is
// held the hook does not return, and once let go the step has ended when it
// does.
TEST(StartUp, TheExitWaitsForThePhysicsStepStillRunning) {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> stepEnded{false};
  GetPhysicsPool().Post(
      [&started, released, &stepEnded] {
        started.set_value();
        released.wait();
        stepEnded = true;
      },
      std::string(), std::string());
  started.get_future().wait();
  cXKernel kernel;
  std::future<bool> exited = std::async(std::launch::async, [&] {
    OnApplicationExit(&kernel);
    return stepEnded.load();
  });
  // Not a wait for an event: a check that the hook stays out for a while.
  EXPECT_EQ(exited.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the exit returned while the step ran";
  release.set_value();
  EXPECT_TRUE(exited.get());
}

TEST(StartUp, WithoutAWindowNothingStarts) {
  EXPECT_FALSE(OnApplicationStart(nullptr));
  cXKernel kernel;
  EXPECT_FALSE(OnApplicationStart(&kernel));
  EXPECT_TRUE(OnApplicationExit(&kernel));
}

}  // namespace

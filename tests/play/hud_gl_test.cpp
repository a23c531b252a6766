// The HUD, the segment score windows and the backglass window with the real
// dialog framework, fonts and render targets (Mesa under Xvfb): labels and
// panels by the game state, the segment items' targets and redraws, the
// score box's meshes and the second window closed by hand.
#include <tinyxml2.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "dialog_test_support.h"
#include "dmd/dmd.h"
#include "draw2d/draw2d_gl_support.h"
#include "draw2d/font_manager.h"
#include "kernel/controll.h"
#include "kernel/locks.h"
#include "kernel/sync_loop.h"
#include "kernel/text_util.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "model/object_fixture.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "online/play_leaderboards.h"
#include "play/internal/game_modes.h"
#include "play/internal/hud.h"
#include "play/internal/score_box.h"
#include "play/internal/store_leaderboards.h"
#include "play/internal/vr_menu_panel.h"
#include "play/pinball_table.h"
#include "play/segment_display.h"
#include "play/table_catalogue.h"
#include "table/table.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"

using namespace zqv;
using model_test::MakePair;
using model_test::Vertex;

namespace {

struct Hud : test2d::Draw2DGL {
  std::unique_ptr<c_pinballtable> screen;
  std::unique_ptr<cDMD> display;
  cDialog* root = nullptr;

  void SetUp() override {
    Draw2DGL::SetUp();
    GetMainThread();
    kernel->m_manObject = new cManObject();
    kernel->m_controll = new cXControll(kernel);
    kernel->m_manFont = new cManFont();
  }
  void TearDown() override {
    screen.reset();
    display.reset();
    XThreadTask::RunList(XThreadTask::MainQueue());
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    DialogEventQueue().clear();
    delete kernel->m_manFont;
    kernel->m_manFont = nullptr;
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    Draw2DGL::TearDown();
  }
  bool Make() {
    if (!Start()) return false;
    screen = std::make_unique<c_pinballtable>("game");
    root = new cDialog("ingame_root");
    TopLevelDialogs().push_back(root);
    return true;
  }
  template <class T = cDialog>
  T* Add(const char* name, bool visible = true) {
    return playtest::AddTestControl<T>(root, name, visible);
  }
  // A table without a display of its own: the screen's display stands in.
  void UseDisplay(int32_t mode) {
    display = std::make_unique<cDMD>(kernel, nullptr);
    display->SetDisplayMode(mode);
    screen->SetDisplay(display.get());
  }
  // DejaVu under each of these font names.
  bool AddFonts(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (!AddDejaVu("DejaVuSans.ttf", name)) return false;
      if (kernel->m_manFont->CreateFont("fonts/", name) == nullptr) return false;
    }
    return true;
  }
  cVariable* Var(const char* name) { return kernel->m_variableTable->Get(name); }
  static std::u16string TextOf(cDialogText* control) { return control->GetLiteralText(); }
  static int QueuedEvents(const char* event) {
    const auto& queue = DialogEventQueue();
    return static_cast<int>(std::count_if(queue.begin(), queue.end(), [&](const auto& e) { return e.first == event; }));
  }
  // The target's right-most column is padding: it shows the background.
  std::vector<uint8_t> PaddingPixel(cRenderTarget* target) {
    BeginFrame();
    iRenderTarget* previous = Device()->GetRenderTarget();
    Device()->SetRenderTarget(target);
    std::vector<uint8_t> rgba(4);
    glReadPixels(target->GetWidth() - 1, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Device()->SetRenderTarget(previous);
    EndFrame();
    return rgba;
  }
};

#define MAKE_HUD() \
  if (!Make()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(Hud, CameraLabelsPlayerLinesAndOpacity) {
  MAKE_HUD();
  UseDisplay(DMD_MODE_NONE);
  auto* label = Add<cDialogText>("icon_cam_label");
  auto* top100 = Add<cDialogText>("top100_info");
  auto* panel = Add("menu_ingame_panel");
  auto* cam = Add("win_ingame_cam");
  const char* labels[] = {"1", "1a", "2", "3"};
  for (int32_t index = 0; index < 4; ++index) {
    screen->table->settings.cameraIndex = index;
    screen->UpdateHud();
    EXPECT_EQ(TextOf(label),
              std::u16string(labels[index], labels[index] + std::char_traits<char>::length(labels[index])))
        << index;
  }
  EXPECT_FALSE(top100->IsVisible()) << "without the top-100 board the line stays hidden";

  const struct {
    float option;
    float panel;
    float hud;
  } modes[] = {{2.7f, 255.0f, 255.0f}, {-0.5f, 0.0f, 0.05f * 255.0f}, {-1.0f, 255.0f, 255.0f}};
  for (const auto& mode : modes) {
    Var("options_hud")->SetFloat(mode.option);
    screen->UpdateHud();
    EXPECT_FLOAT_EQ(panel->GetAlpha(), mode.panel) << mode.option;
    EXPECT_FLOAT_EQ(cam->GetAlpha(), mode.hud) << mode.option;
  }

  auto* player = Add<cDialogText>("player");
  Var("playerNumber")->SetInt(2);
  Var("currentPlayer")->SetInt(1);
  screen->UpdateHud();
  EXPECT_EQ(TextOf(player), u"PLAYER 2/3");
  EXPECT_TRUE(player->IsVisible());
}

TEST_F(Hud, TheNextScoreToBeatComesFromTheTopOfTheBoard) {
  MAKE_HUD();
  UseDisplay(DMD_MODE_NONE);
  auto* top100 = Add<cDialogText>("top100_info");
  Var("options_gamemod_2")->SetInt(1);  // the score is the mission points
  Var("options_dmdreal")->SetInt(1);
  Var("options_dmd_separator")->SetString(",");
  CSteamLeaderboardsTOP100& top = *screen->GetLeaderboards().leaderboardTop100;
  top.state = LEADERBOARD_DONE;
  top.entries.resize(4);
  const int32_t scores[] = {90000, 50000, 20000, 10000};
  for (size_t i = 0; i < 4; ++i) {
    top.entries[i].score = scores[i];
    top.entries[i].userId = platform::store::CSteamID(4242 + i);  // no name in the store
  }
  struct Case {
    int32_t own, score;
    const char* text;  // empty: hidden
  };
  const Case cases[] = {
      {-1, 15000, "TO NEXT PLAYER\n3. \n20,000"},  // from the last entry up
      {-1, 60000, "TO NEXT PLAYER\n1. \n90,000"}, {2, 15000, "YOUR HIGH SCORE\n3. \n20,000"},
      {2, 30000, "TO NEXT PLAYER\n2. \n50,000"},  {-1, 95000, ""},  // nobody left to beat
  };
  for (const Case& c : cases) {
    top.ownIndex = c.own;
    Var("missionPoint")->SetInt(c.score);
    screen->UpdateHud();
    const std::string text = c.text;
    EXPECT_EQ(top100->IsVisible(), !text.empty()) << c.score;
    if (!text.empty()) {
      EXPECT_EQ(WideToUtf8(TextOf(top100)), text) << c.score;
    }
  }
  // Not in a local multi-player game, nor without the option.
  top.ownIndex = -1;
  Var("missionPoint")->SetInt(15000);
  Var("playerNumber")->SetInt(1);
  screen->UpdateHud();
  EXPECT_FALSE(top100->IsVisible());
  Var("playerNumber")->SetInt(0);
  Var("options_dmdreal")->SetInt(0);
  screen->UpdateHud();
  EXPECT_FALSE(top100->IsVisible());
}

TEST_F(Hud, TheGameTimeInfoPausesOnlyOnceAndNeverInNetworkGamesOrReplays) {
  MAKE_HUD();
  UseDisplay(DMD_MODE_NONE);
  sTableCatalogueLists lists;
  lists.gtbTables = {"gtb_table"};
  screen->hudLists = &lists;
  screen->tableId = "gtb_table";
  Add("ingame_gtbinfo");
  Var("options_gamemod_2")->SetInt(0);
  Var("eBall")->SetInt(4);  // the extra ball of a game without bonus balls
  auto runWith = [&](int32_t network, int32_t replay, int32_t shown) {
    DialogEventQueue().clear();
    screen->GetModes().networkMode = network;
    screen->GetModes().replayMode = replay;
    Var("show_gtbinfo_session")->SetInt(shown);
    screen->UpdateHud();
    return QueuedEvents("showUpGTBInfo");
  };
  EXPECT_EQ(runWith(1, 0, 0), 0) << "network game";
  EXPECT_EQ(runWith(0, 1, 0), 0) << "replay";
  EXPECT_EQ(Var("show_gtbinfo_session")->GetInt(), 0);
  EXPECT_EQ(runWith(0, 0, 0), 1);
  EXPECT_EQ(Var("show_gtbinfo_session")->GetInt(), 1) << "once a session";
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelState, 3);
  EXPECT_EQ(screen->table->getInfo(50), 1) << "the game pauses";
  DialogEventQueue().clear();
  screen->UpdateHud();
  EXPECT_EQ(QueuedEvents("showUpGTBInfo"), 0);
}

TEST_F(Hud, ADotMatrixTableShowsTheRealDisplayWithItsTextureAndShader) {
  MAKE_HUD();
  AddContentShaders({"standard_dmd", "dmd", "dmd_big", "dmd_lcd"});
  const std::string generated = ZQV_GENERATED_CONTENT;
  std::ifstream in(generated + "/texture/dotmatrix2.png", std::ios::binary);
  files.Add("texture/dotmatrix2.png",
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  UseDisplay(DMD_MODE_DMD);
  display->CreateRenderTargets();
  ASSERT_NE(display->GetDotTexture(), nullptr);
  ASSERT_NE(display->GetDMDShader(), nullptr);
  auto* real = Add("real_dmd", false);
  auto* lcd = Add("real_lcd");
  auto* retro = Add("retro_dmd");
  auto* image = Add<cDialogImage>("real_dmd_image");
  auto* panel = Add("ingame_dmd");
  screen->UpdateHud();
  EXPECT_FLOAT_EQ(panel->GetPixelDimension().width, static_cast<float>(display->GetDotTexture()->GetWidth()))
      << "the panel takes the dot texture's size";
  EXPECT_TRUE(real->IsVisible());
  EXPECT_FALSE(lcd->IsVisible());
  EXPECT_FALSE(retro->IsVisible());
  EXPECT_EQ(image->GetTexture(), display->GetDotTexture()->GetName());
  EXPECT_EQ(image->GetOwnShaderName(), display->GetDMDShader()->GetName());
  EXPECT_EQ(image->GetDirectTexture(), display->GetDisplayTexture());
  ASSERT_NE(image->GetDirectTexture(), nullptr);

  // Leaving the table drops the display's picture from the panel.
  screen->Leave();
  EXPECT_EQ(image->GetDirectTexture(), nullptr);
}

TEST_F(Hud, SegmentItemsShareATargetPerLengthAndRedrawOnlyWhenAsked) {
  MAKE_HUD();
  if (!AddFonts({"ingame", "other"})) GTEST_SKIP() << "no DejaVu fonts";
  c7Segment item("ingame");
  ASSERT_NE(item.GetFont(), nullptr);
  EXPECT_EQ(item.GetTexture(), nullptr) << "no target before the first draw";
  item.Draw("1234567", false);
  cRenderTarget* seven = item.GetTarget();
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->GetName().rfind("c7Segment[0x", 0), 0u) << seven->GetName();
  EXPECT_EQ(item.GetTexture(), seven->GetColorTexture());
  item.Draw("7654321", false);
  EXPECT_EQ(item.GetTarget(), seven) << "equal length: the same target";
  item.Draw("123456", false);
  EXPECT_NE(item.GetTarget(), seven) << "another length: a new target";
  EXPECT_TRUE(seven->IsMarkedForClearUp());

  cRenderTarget* six = item.GetTarget();
  EXPECT_EQ(PaddingPixel(six)[0], 0) << "black background";
  item.SetBackground(1.0f, 0.0f, 0.0f);
  item.Draw("123456", false);
  EXPECT_EQ(PaddingPixel(six)[0], 0) << "the same text is not drawn again";
  item.Draw("123456", true);
  EXPECT_EQ(PaddingPixel(six)[0], 255) << "forced";
  item.SetBackground(0.0f, 0.0f, 1.0f);
  cFont* first = item.GetFont();
  item.SetFont("other");
  ASSERT_NE(item.GetFont(), first);
  ASSERT_NE(item.GetFont(), nullptr);
  EXPECT_EQ(item.GetText(), "");
  item.Draw("123456", false);
  EXPECT_EQ(PaddingPixel(item.GetTarget())[2], 255) << "another font draws the same text again";
  item.Draw("", true);
  EXPECT_EQ(item.GetText(), "123456") << "an empty text is ignored";
}

// The content's "score_hue" turns the white glyphs amber; the front end's
// dialog set loads it with the in-game pages, so every segment item finds it.
TEST_F(Hud, SegmentItemsDrawInTheContentsScoreHue) {
  MAKE_HUD();
  if (!AddFonts({"ingame"})) GTEST_SKIP() << "no DejaVu fonts";
  tinyxml2::XMLDocument dialogs;
  const std::string text = test2d::ReadSourceFile("content/script/qx_menu_landscape.xml");
  ASSERT_EQ(dialogs.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS);
  bool listed = false;
  for (const tinyxml2::XMLElement* entry =
           dialogs.RootElement()->FirstChildElement("load")->FirstChildElement("shader");
       entry != nullptr; entry = entry->NextSiblingElement("shader")) {
    listed = listed || (std::string(entry->Attribute("path")) == "shader/" &&
                        std::string(entry->Attribute("file")) == "score_hue");
  }
  EXPECT_TRUE(listed) << "the front end's load list names the shader";
  AddContentShaders({"score_hue"});
  ASSERT_NE(kernel->m_manShader->GetShader("shader/", "score_hue", 1), nullptr);

  c7Segment item("ingame");
  item.Draw("8888888", false);
  cRenderTarget* target = item.GetTarget();
  ASSERT_NE(target, nullptr);
  BeginFrame();
  iRenderTarget* previous = Device()->GetRenderTarget();
  Device()->SetRenderTarget(target);
  std::vector<uint8_t> rgba(static_cast<size_t>(target->GetWidth()) * target->GetHeight() * 4);
  glReadPixels(0, 0, target->GetWidth(), target->GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  Device()->SetRenderTarget(previous);
  EndFrame();
  size_t brightest = 0;
  for (size_t at = 0; at < rgba.size(); at += 4) {
    if (rgba[at] > rgba[brightest]) brightest = at;
  }
  const int red = rgba[brightest], green = rgba[brightest + 1], blue = rgba[brightest + 2];
  EXPECT_GT(red, 200) << "the glyphs are drawn";
  EXPECT_GT(green, red * 4 / 10) << "amber, not red";
  EXPECT_LT(green, red * 7 / 10) << "amber, not white";
  EXPECT_LT(blue, red / 5);
}

TEST_F(Hud, AScoreBoxWithOneWindowShowsTheCurrentPlayerOnTheReels) {
  MAKE_HUD();
  if (!AddFonts({"ingame", "score_em"})) GTEST_SKIP() << "no DejaVu fonts";
  cObjectEntry* box = kernel->m_manObject->Create("dmd", 0);
  for (const std::string& name : c_pinballtable::SegmentMeshNames()) {
    if (name == "dmd_score02") continue;
    box->AddMesh(name, MakePair({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2}));
  }
  box->AddMesh("mirror_dmd_score01", MakePair({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2}));
  cSemaphore loaded;
  screen->CreateSegmentDisplays(c_pinballtable::SegmentMeshNames(), &loaded);
  EXPECT_EQ(loaded.GetCount(), 10000);
  for (c7Segment* item : screen->GetScoreBox().hudTexts) ASSERT_NE(item, nullptr);
  EXPECT_NE(screen->GetScoreBox().segmentMeshes[0], nullptr);
  EXPECT_EQ(screen->GetScoreBox().segmentMeshes[1], nullptr) << "no \"dmd_score02\"";
  EXPECT_NE(screen->GetScoreBox().segmentMirrorMeshes[0], nullptr);
  EXPECT_EQ(screen->GetScoreBox().segmentMirrorMeshes[2], nullptr);

  UseDisplay(DMD_MODE_NONE);
  Add<cDialogText>("ingame_score")->SetFont("score_em");
  screen->GetModes().minigameMode = 1;
  Var("miniGameModeScore")->SetInt(4321);
  Var("currentPlayer")->SetInt(2);
  screen->UpdateHud();
  EXPECT_EQ(screen->hudCounters[2], 4321);
  EXPECT_EQ(screen->GetScoreBox().hudTexts[0]->GetText(), "0004321") << "window 0 shows the current player";
  EXPECT_EQ(screen->GetScoreBox().hudTexts[2]->GetText(), "0004321");
  EXPECT_EQ(screen->GetScoreBox().hudTexts[0]->GetBackground()[0], 1.0f) << "reels on white";
  EXPECT_EQ(screen->GetHud().Reels().value, 1111) << "the HUD's reels turned one step toward 4321";
  EXPECT_EQ(screen->GetScoreBox().segmentMeshes[0]->GetTexture(0), screen->GetScoreBox().hudTexts[0]->GetTexture());
  EXPECT_EQ(screen->GetScoreBox().segmentMirrorMeshes[0]->GetTexture(0),
            screen->GetScoreBox().hudTexts[0]->GetTexture());
}

TEST_F(Hud, TheHighScoreWindowShowsTheCreditLineWhileTheBallWaitsForTheLaunch) {
  MAKE_HUD();
  if (!AddFonts({"ingame", "plain"})) GTEST_SKIP() << "no DejaVu fonts";
  cObjectEntry* box = kernel->m_manObject->Create("dmd", 0);
  for (const std::string& name : c_pinballtable::SegmentMeshNames()) {
    if (name == "dmd_credit") continue;  // the credit line goes to the high score window
    box->AddMesh(name, MakePair({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2}));
  }
  screen->CreateSegmentDisplays(c_pinballtable::SegmentMeshNames(), nullptr);
  UseDisplay(DMD_MODE_NONE);
  Add<cDialogText>("ingame_score")->SetFont("plain");
  sTableCatalogueLists lists;
  lists.eightDigitTables = {"eight"};
  screen->hudLists = &lists;
  screen->table->settings.gameStarted = 1;
  Var("eBall")->SetInt(1);
  Var("eManualBallOut")->SetInt(1);
  Var("options_dmd_separator")->SetString(",");
  screen->UpdateHud();
  // A 0, a hidden digit, the two-digit value, two hidden digits, the balls left.
  EXPECT_EQ(screen->GetScoreBox().hudTexts[4]->GetText(), "0,^!0^000,^!00^03");
  EXPECT_EQ(screen->GetScoreBox().hudTexts[5]->GetText(), "00") << "the credit window";
  auto visible = [&](int32_t k) {
    return sMeshRenderState::Read(screen->GetScoreBox().segmentMeshes[k]->RenderState->Visible);
  };
  EXPECT_NE(visible(13), 0) << "dmd_block_ball";
  EXPECT_NE(visible(9), 0) << "dmd_block_credit";
  EXPECT_EQ(visible(8), 0) << "dmd_block_high hidden first";
  EXPECT_EQ(visible(10), 0) << "dmd_block_gtb_up";

  screen->tableId = "eight";
  Var("eManualBallOut")->SetInt(0);
  Var("missionPoint")->SetInt(1234);
  Var("options_gamemod_2")->SetInt(2);
  screen->UpdateHud();
  EXPECT_EQ(screen->GetScoreBox().hudTexts[0]->GetText(), "00,001,234") << "eight digits, grouped";
  EXPECT_EQ(screen->GetScoreBox().hudTexts[4]->GetText(), "00,000,000") << "the best score reads 0 without the board";
  EXPECT_NE(visible(8), 0);
  EXPECT_EQ(visible(13), 0);
}

TEST_F(Hud, CampaignTimeShowsZeroZeroBelowZero) {
  MAKE_HUD();
  UseDisplay(DMD_MODE_DMD);
  auto* time = Add<cDialogText>("campaign_time");
  auto* panel = Add("campaign_dmd", false);
  screen->GetModes().campaignMode = 1;
  const struct {
    float seconds;
    const char16_t* text;
  } cases[] = {{-1.5f, u"00"}, {9.96f, u"9.9"}, {0.0f, u"00"}, {12.5f, u"12"}};
  for (const auto& c : cases) {
    Var("iDMDTimer")->SetFloat(c.seconds);
    screen->UpdateHud();
    EXPECT_EQ(TextOf(time), c.text) << c.seconds;
  }
  EXPECT_TRUE(panel->IsVisible());
}

TEST_F(Hud, CampaignTaskCountsTheMissionsOfTheModeStillToPlay) {
  MAKE_HUD();
  UseDisplay(DMD_MODE_DMD);
  auto* task = Add<cDialogText>("campaign_task");
  screen->GetModes().campaignMode = 1;
  screen->table->content.gameModeMissions[10] = {1, 2, 3};
  screen->table->content.gameModeMissions[2] = {};
  const struct {
    int32_t mode, done;
    const char16_t* text;
  } cases[] = {{10, 0, u"3"}, {10, 2, u"1"}, {2, 0, u"1"}, {4, 1, u"1"}};
  for (const auto& c : cases) {
    Var("options_gamemod_2")->SetInt(c.mode);
    Var("missionSuccess")->SetInt(c.done);
    screen->UpdateHud();
    EXPECT_EQ(TextOf(task), c.text) << "mode " << c.mode << ", " << c.done << " done";
  }
}

TEST_F(Hud, ClosingTheSecondWindowByHandLetsTheOthersIconifyAgain) {
  MAKE_HUD();
  cXWindow* windows = kernel->m_window;
  sWindowSettings settings;
  settings.Set("second", "backglass", 160, 120);
  settings.visible = 0;
  windows->Configure(settings);
  ASSERT_EQ(windows->GetWindowCount(), 2u);
  GLFWwindow* main = windows->GetWindow(0)->GetHandle();
  GLFWwindow* second = windows->GetWindow(1)->GetHandle();
  for (GLFWwindow* handle : {main, second}) glfwSetWindowAttrib(handle, GLFW_AUTO_ICONIFY, GLFW_FALSE);
  windows->SelectWindow(0);
  cSyncLoop loop(15, 1.0f / 15.0f, nullptr);

  screen->DrawSecondaryDisplay(loop);
  EXPECT_EQ(windows->GetCurrentWindow(), windows->GetWindow(0)) << "drawn, then back to the main window";
  EXPECT_EQ(glfwGetWindowAttrib(main, GLFW_AUTO_ICONIFY), GLFW_FALSE);

  glfwSetWindowShouldClose(second, GLFW_TRUE);  // the user closed it
  screen->DrawSecondaryDisplay(loop);
  EXPECT_EQ(glfwGetWindowAttrib(main, GLFW_AUTO_ICONIFY), GLFW_TRUE);
  EXPECT_TRUE(glfwWindowShouldClose(second)) << "the window object is closed";
  EXPECT_FALSE(glfwWindowShouldClose(main));
}

}  // namespace

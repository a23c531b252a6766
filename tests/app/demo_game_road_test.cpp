// The demo game end to end, in process: the game started as main() starts
// it, on the packed content, its main loop stepped frame by frame with the
// input of a scripted window system (clicks at the laid-out rectangles of
// named controls, keys held by code): the menu, the table through the
// loading screen, a game, the plunger and a flipper, pause and resume, the
// results after the last ball, back to the menu and out through its exit.
// With ZQV_KEEP_SCREENSHOTS set to a folder the results frame is written
// there ("demo_results.ppm", the minigame road's table "minigame_table.ppm");
// with ZQV_ROAD_LOG set the game's log is printed.
#include <GL/glew.h>
#include <box2d/b2_body.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "application.h"
#include "dmd/dmd.h"
#include "fs/file_man.h"
#include "fs/save_container.h"
#include "fs/xml_helpers.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/texture.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/files/level_files.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/game_object/progress_file.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "online/achievements.h"
#include "online/leaderboard_store.h"
#include "play/internal/game_modes.h"
#include "play/pinball_table.h"
#include "script/event_base.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "support/demo_road.h"
#include "support/fresh_save_folder.h"
#include "support/in_content_folder.h"
#include "table/table.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_object.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

using namespace zqv;

namespace {

constexpr int32_t kKeyEnter = 257;
constexpr int32_t kKeyEscape = 256;
constexpr int32_t kKeyLeftShift = 340;

using testsupport::DemoRoad;

// The table's optional parts, searched for by name, which the demo table
// does not have.
const std::set<std::string> kTableOptional = {
    // objects: glow, glass, room, backglass box, display, walls, launcher, VR
    "ballglow", "glass", "env", "reflection", "glow", "left_hand", "right_hand", "box", "dmd", "sidewall", "kilovo",
    "vr",
    // material shaders only searched, and the flipper's batched variant
    "light_dynamics", "cap_plastic_dynamics", "cap_metal_dynamics", "mirror_lightmap_dynamics",
    "dynamicsstruct_kar_static",
    // weather glass materials and the lamp lightmaps' UI texture
    "snow_glass", "rain_glass", "qx_ui_elements",
    // the cabinet artwork's texture, swapped for the minigame's when the
    // cabinet carries it
    "cabinetDiffuse2"};

// The names of the "Search failed" lines of a log that the allowed set does
// not hold, one line each.
std::vector<std::string> FailedSearches(const std::string& log, const std::set<std::string>& allowed) {
  std::vector<std::string> lines;
  const std::string marker = "Search failed [";
  for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
    const size_t from = at + marker.size();
    const std::string name = log.substr(from, log.find(']', from) - from);
    const size_t line = log.rfind('\n', at) + 1;
    if (allowed.count(name) == 0) lines.push_back(log.substr(line, log.find('\n', at) - line));
  }
  return lines;
}

struct sRoadResult {
  bool ran = false;
  bool exitClicked = false;
  bool loopEnded = false;
  float flipperTurn = 0.0f;
  int32_t plungerPower = 0;
  int64_t scoreBeforeHit = -1;
  int64_t scoreAfterHit = -1;
  int32_t pausedInfo = -1;
  int32_t resumedInfo = -1;
  std::string firstResultRow;
  float firstGameProgress = -1.0f;
  bool firstGameSaved = false;
};
sRoadResult g_road;

// From the menu through a game on the demo table and back to the menu; false
// when a step failed.
bool PlayTheTableBackToTheMenu(cXKernel* k, DemoRoad& road) {
  // The menu.
  if (!road.WaitUntil([&] { return road.Current() == "menu" && DemoRoad::Shown("table_demo"); }, "the menu"))
    return false;
  DemoRoad::Mark("menu");
  if (!road.Click("table_demo")) return false;
  // The loading screen, then the table in attract mode with its in-game menu.
  bool loadingSeen = false;
  if (!road.WaitUntil(
          [&] {
            loadingSeen = loadingSeen || road.Current() == "loading";
            return road.Current() == "game";
          },
          "the game screen"))
    return false;
  EXPECT_TRUE(loadingSeen) << "through the loading screen";
  if (!road.WaitUntil([] { return DemoRoad::Shown("ingame_menu"); }, "the in-game menu")) return false;
  EXPECT_EQ(road.Info(9), 0) << "attract mode: no game yet";
  // The view is centred on the shown menu panel: the panel spans the window,
  // so the waiting table is not pushed down under the buttons.
  road.Frames(5);
  if (road.Game() == nullptr) {
    ADD_FAILURE() << "no game screen";
    return false;
  }
  EXPECT_NEAR(road.Game()->menuOffset[0], 0.0f, 0.01f);
  EXPECT_NEAR(road.Game()->menuOffset[1], 0.0f, 0.01f) << "the waiting table in the middle";

  // PLAY, then START on the mode page: a classic game for one player.
  if (!road.Click("ingame_button_play")) return false;
  if (!road.WaitUntil([] { return DemoRoad::Shown("ingame_play_menu"); }, "the mode page")) return false;
  EXPECT_FALSE(DemoRoad::Shown("ingame_menu_right")) << "the mode page in place of the main panel";
  DemoRoad::Mark("start");
  if (!road.Click("menu_ingame_play_save")) return false;
  if (!road.WaitUntil([&] { return road.Info(9) != 0; }, "a started game")) return false;
  EXPECT_TRUE(DemoRoad::Shown("ingame")) << "the HUD";
  EXPECT_FALSE(DemoRoad::Shown("ingame_menu"));
  // A slow machine serves the ball some frames later.
  if (!road.WaitUntil([&] { return road.Int("ballInLane") == 1; }, "a ball in the shooter lane")) return false;
  road.Frames(10);

  // The plunger: held ("kilovo_hatra" pulls it back every frame, a quiet
  // event seen in its power), then let go ("kilovo_elore" shoots).
  road.keys = {kKeyEnter};
  for (int32_t i = 0; i < 12 && road.Frame(); ++i) {
    g_road.plungerPower = std::max(g_road.plungerPower, road.Int("plungerPower"));
  }
  DemoRoad::Mark("plunger");
  road.keys.clear();
  road.Frames(5);

  // The left flipper turns while its key is held ("common_left_flipper",
  // quiet too, plays the flipper's sound).
  DemoRoad::Mark("flipper");
  const float rest = road.LeftFlipperAngle();
  road.keys = {kKeyLeftShift};
  road.Frames(8);
  g_road.flipperTurn = road.LeftFlipperAngle() - rest;
  road.keys.clear();
  road.Frames(4);
  DemoRoad::Mark("flipped");

  // A bumper hit scores.
  g_road.scoreBeforeHit = road.BallScore();
  if (!road.ThrowBallAtBumper()) return false;
  // A slow frame can let the ball past the bumper: throw again each second.
  int32_t sinceThrow = 0;
  road.WaitUntil(
      [&] {
        if (road.BallScore() > g_road.scoreBeforeHit) return true;
        if (++sinceThrow % 60 == 0) road.ThrowBallAtBumper();
        return false;
      },
      "a scored bumper hit");
  g_road.scoreAfterHit = road.BallScore();

  // Escape pauses, RESUME goes on.
  road.Key(kKeyEscape, 1);
  road.WaitUntil([] { return DemoRoad::Shown("ingame_pause_menu"); }, "the pause page");
  g_road.pausedInfo = road.Info(50);
  if (!road.Click("ingame_button_resume")) return false;
  road.WaitUntil([] { return !DemoRoad::Shown("ingame_pause_menu"); }, "the pause page gone");
  g_road.resumedInfo = road.Info(50);

  // The last ball drained: the results.
  if (!road.DrainLastBall()) return false;
  // Frames, not seconds: on a loaded machine the table's steps per frame are
  // capped and the drain takes more of them.
  if (!road.WaitUntil([] { return DemoRoad::Shown("result_menu"); }, "the results")) return false;
  road.Frames(30);  // the fades
  road.KeepFrame("demo_results.ppm");
  // Game over completed the local achievement; its file lists it a few
  // once-a-second steps later.
  if (cAchievementsEX* first = k->m_achievements != nullptr ? k->m_achievements->Find("DEMO_FIRST_GAME") : nullptr) {
    g_road.firstGameProgress = first->GetProgress();
  }
  const std::string progressFile = GetSaveFolder() + "achievement.xml";
  g_road.firstGameSaved = road.WaitUntil(
      [&] {
        // Only the save folder's file: the packages hold the definitions
        // under the same name.
        if (!std::filesystem::exists(progressFile)) return false;
        std::string text;
        std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc("@achievement.xml", nullptr, true, text));
        return text.find("<achievement>DEMO_FIRST_GAME</achievement>") != std::string::npos;
      },
      "DEMO_FIRST_GAME in @achievement.xml");
  if (auto* row = static_cast<cDialogText*>(FindDialogOfType("result_text01_player01", DIALOG_TYPE_TEXT))) {
    g_road.firstResultRow = WideToUtf8(row->GetText());
  }
  if (!road.Click("ingame_result_continue")) return false;
  if (!road.WaitUntil([] { return DemoRoad::Shown("ingame_menu"); }, "the in-game menu again")) return false;

  // EXIT fades back to the menu; its exit ends the loop.
  if (!road.Click("ingame_button_exit")) return false;
  if (!road.WaitUntil([&] { return road.Current() == "menu" && DemoRoad::Shown("main_button_exit"); },
                      "the menu again"))
    return false;
  EXPECT_FALSE(DemoRoad::Shown("ingame_menu"));
  EXPECT_FALSE(DemoRoad::Shown("ingame"));
  return true;
}

void RunRoad(cXKernel* k) {
  if (!k->m_window->IsReady() || k->m_eventControl == nullptr || k->m_d3d == nullptr || k->m_controll == nullptr) {
    return;
  }
  g_road.ran = true;
  DemoRoad road(k);
  if (!PlayTheTableBackToTheMenu(k, road)) return;
  g_road.exitClicked = road.Click("main_button_exit");
  for (int32_t i = 0; i < 100 && road.Frame(); ++i) {
  }
  g_road.loopEnded = k->m_window->GetWindowCount() == 0;
}

using testsupport::FreshSaveFolder;

// Runs the game as main() runs it, its main loop driven by the road; answers
// the game's log.
std::string RunTheGame(void (*road)(cXKernel*)) {
  cXKernel* kernel = GetKernel();
  ConfigureApplication(kernel);
  kernel->Hooks().runMainLoop = road;
  const char* argv[] = {"rivovid"};
  testing::internal::CaptureStdout();
  kernel->Run(1, argv);  // deletes the kernel
  cXDebug::WaitLogWritten();
  return testing::internal::GetCapturedStdout();
}

// Position of the first line holding the text at or after from; npos when none.
size_t Find(const std::string& log, const std::string& text, size_t from = 0) {
  return from == std::string::npos ? std::string::npos : log.find(text, from);
}

TEST(DemoGameRoad, MenuTableGamePauseResultsAndBackToTheMenusExit) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  FreshSaveFolder saves;
  ASSERT_TRUE(saves.made);
  g_road = sRoadResult{};
  const std::string log = RunTheGame(&RunRoad);
  if (!g_road.ran) GTEST_SKIP() << "no display for GLFW";
  // The road's own failures went into the captured output: show it then.
  if (std::getenv("ZQV_ROAD_LOG") != nullptr || HasFailure()) std::fprintf(stderr, "%s", log.c_str());

  // The script's events in the order of the road's steps.
  const size_t start = Find(log, "DemoRoad]step start");
  const size_t newGame = Find(log, "Event Called: NEW_GAME", start);
  const size_t plunger = Find(log, "DemoRoad]step plunger", newGame);
  const size_t shot = Find(log, "Event Called: kilovo_elore", plunger);
  const size_t flipper = Find(log, "DemoRoad]step flipper", shot);
  const size_t flipped = Find(log, "flipper_up is play", flipper);
  EXPECT_NE(newGame, std::string::npos) << "START fires NEW_GAME";
  EXPECT_GT(g_road.plungerPower, 0) << "the held plunger key pulls (kilovo_hatra)";
  EXPECT_NE(shot, std::string::npos) << "its release shoots";
  EXPECT_NE(flipped, std::string::npos) << "the left flipper key";
  EXPECT_LT(flipped, Find(log, "DemoRoad]step flipped", flipper));
  EXPECT_GT(g_road.flipperTurn, 0.05f) << "the left flipper's hinge turns while its key is held";
  EXPECT_GT(g_road.scoreAfterHit, g_road.scoreBeforeHit) << "a bumper hit scores";
  EXPECT_GE(g_road.scoreBeforeHit, 0) << "the table's display keeps the ball scores";
  EXPECT_EQ(g_road.pausedInfo, 1) << "Escape pauses the table";
  EXPECT_EQ(g_road.resumedInfo, 0) << "RESUME goes on";
  EXPECT_EQ(g_road.firstResultRow, "BALL 1") << "the results list the balls";
  EXPECT_EQ(g_road.firstGameProgress, 100.0f) << "game over completes DEMO_FIRST_GAME";
  EXPECT_TRUE(g_road.firstGameSaved);
  EXPECT_TRUE(g_road.exitClicked);
  EXPECT_TRUE(g_road.loopEnded) << "the menu's exit ends the main loop";
  for (const char* bad : {"INVALID ELEMENT", "UNKNOWN", "Load failed"}) {
    EXPECT_EQ(log.find(bad), std::string::npos) << bad << ": " << log.substr(log.find(bad), 200);
  }
  // The table's optional parts, which the demo table does not have, are
  // searched for by name and may be missing; any other failed search (a
  // dialog's name or picture, a resource the demo ships) is a fault.
  const std::set<std::string>& kOptional = kTableOptional;
  const std::string marker = "Search failed [";
  for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
    const size_t from = at + marker.size();
    const std::string name = log.substr(from, log.find(']', from) - from);
    const size_t line = log.rfind('\n', at) + 1;
    const std::string manager = "cManagerThreadSafe]";
    EXPECT_TRUE(at >= manager.size() && log.compare(at - manager.size(), manager.size(), manager) == 0 &&
                kOptional.count(name) != 0)
        << log.substr(line, log.find('\n', at) - line);
  }
}

// The minigame road: the menu's minigame button, the demo table in minigame
// mode with the game object drawing onto the cabinet's screen, and back.
struct sMinigameRoadResult {
  bool ran = false;
  std::string minigameId;
  int32_t minigameMode = -1;
  bool madeGameObject = false;
  int32_t mode = -1;
  int32_t engineLoops = -1;  // both of the car's loops loaded; -1 without a sound device
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  std::vector<uint8_t> corner;  // a pixel of the screen outside the dialogs
  bool paused = false;
  bool backAtMenu = false;
  bool deleted = false;
  bool tablePlayShown = false;  // the table opened after the minigame offers PLAY
};
sMinigameRoadResult g_minigameRoad;

// One pixel of the texture; with ZQV_KEEP_SCREENSHOTS set the whole texture
// is written there as "minigame_screen.ppm" (render targets hold their rows
// top first).
std::vector<uint8_t> ReadTexturePixel(cTexture* texture, int32_t width, int32_t height, int32_t x, int32_t y) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindTexture(GL_TEXTURE_2D, texture->GetGLName());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  if (const char* folder = std::getenv("ZQV_KEEP_SCREENSHOTS")) {
    std::ofstream out(std::string(folder) + "/minigame_screen.ppm", std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int32_t row = 0; row < height; ++row) {
      for (int32_t column = 0; column < width; ++column) {
        const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4;
        out.write(reinterpret_cast<const char*>(&pixels[at]), 3);
      }
    }
  }
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

// From the menu into the demo table's minigame and back to the menu.
void PlayTheMinigameBackToTheMenu(DemoRoad& road) {
  if (!road.WaitUntil([&] { return road.Current() == "menu" && DemoRoad::Shown("minigame_demo"); }, "the menu")) return;
  if (!road.Click("minigame_demo")) return;
  if (!road.WaitUntil([&] { return road.Current() == "game"; }, "the game screen")) return;
  g_minigameRoad.minigameId = road.Game()->GetModes().minigameId;
  g_minigameRoad.minigameMode = road.Game()->GetModes().minigameMode;
  if (!road.WaitUntil([&] { return road.Game()->minigame != nullptr; }, "the minigame")) return;
  g_minigameRoad.madeGameObject = dynamic_cast<Kocsi3D*>(road.Game()->minigame) != nullptr;
  g_minigameRoad.mode = modeSettings().mode;
  road.Frames(10);
  if (auto* game = dynamic_cast<Kocsi3D*>(road.Game()->minigame)) {
    cManSound* sound = game->services.sound;
    if (sound != nullptr && sound->HasDevice()) {
      g_minigameRoad.engineLoops =
          sound->GetSFX("car04_high").Get() != nullptr && sound->GetSFX("car04_idle").Get() != nullptr;
    }
  }
  cRenderTarget* screen = road.Game()->gameRenderTarget;
  if (screen == nullptr || screen->GetColorTexture() == nullptr) {
    ADD_FAILURE() << "no cabinet screen target";
    return;
  }
  g_minigameRoad.screenWidth = screen->GetColorTexture()->GetWidth();
  g_minigameRoad.screenHeight = screen->GetColorTexture()->GetHeight();
  g_minigameRoad.corner =
      ReadTexturePixel(screen->GetColorTexture(), g_minigameRoad.screenWidth, g_minigameRoad.screenHeight, 8, 8);
  // The minigame bar's pause button (in place of the HUD's) opens the pause
  // page; its exit leads back to the menu.
  if (!road.Click("ingame_minigame_options")) return;
  g_minigameRoad.paused = road.WaitUntil([] { return DemoRoad::Shown("ingame_pause_menu"); }, "the pause page");
  if (!g_minigameRoad.paused || !road.Click("ingame_pause_exit")) return;
  g_minigameRoad.backAtMenu = road.WaitUntil([&] { return road.Current() == "menu"; }, "the menu again");
  g_minigameRoad.deleted = road.Game()->minigame == nullptr && currentGame() == nullptr;
}

void LeaveThroughTheMenusExit(DemoRoad& road) {
  if (DemoRoad::Shown("main_button_exit")) road.Click("main_button_exit");
  for (int32_t i = 0; i < 100 && road.Frame(); ++i) {
  }
}

void RunMinigameRoad(cXKernel* k) {
  if (!k->m_window->IsReady() || k->m_eventControl == nullptr || k->m_d3d == nullptr || k->m_controll == nullptr) {
    return;
  }
  g_minigameRoad.ran = true;
  DemoRoad road(k);
  PlayTheMinigameBackToTheMenu(road);
  if (g_minigameRoad.backAtMenu && DemoRoad::Shown("table_demo") && road.Click("table_demo") &&
      road.WaitUntil([&] { return road.Current() == "game" && DemoRoad::Shown("ingame_menu"); },
                     "the table after the minigame")) {
    g_minigameRoad.tablePlayShown = DemoRoad::Shown("ingame_button_play");
    if (road.Click("ingame_button_exit")) road.WaitUntil([&] { return road.Current() == "menu"; }, "the menu");
  }
  LeaveThroughTheMenusExit(road);
}

// A player's run: a game on the table, back to the menu, then the minigame.
void RunTableThenMinigameRoad(cXKernel* k) {
  if (!k->m_window->IsReady() || k->m_eventControl == nullptr || k->m_d3d == nullptr || k->m_controll == nullptr) {
    return;
  }
  g_minigameRoad.ran = true;
  DemoRoad road(k);
  if (PlayTheTableBackToTheMenu(k, road)) PlayTheMinigameBackToTheMenu(road);
  LeaveThroughTheMenusExit(road);
}

TEST(MinigameRoad, MenuButtonStartsTheDemoTablesMinigameOnTheCabinetScreen) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  g_minigameRoad = sMinigameRoadResult{};
  const std::string log = RunTheGame(&RunMinigameRoad);
  if (!g_minigameRoad.ran) GTEST_SKIP() << "no display for GLFW";
  if (std::getenv("ZQV_ROAD_LOG") != nullptr || HasFailure()) std::fprintf(stderr, "%s", log.c_str());
  EXPECT_EQ(g_minigameRoad.minigameId, "minigame_HillClimb6") << "the id reached the table before its load";
  EXPECT_EQ(g_minigameRoad.minigameMode, 1) << "and the start";
  EXPECT_TRUE(g_minigameRoad.madeGameObject);
  EXPECT_EQ(g_minigameRoad.mode, 2);
  EXPECT_NE(g_minigameRoad.engineLoops, 0) << "the car loading registers the buggy's engine loops";
  EXPECT_EQ(g_minigameRoad.screenWidth, 861);
  EXPECT_EQ(g_minigameRoad.screenHeight, 480);
  EXPECT_EQ(g_minigameRoad.corner, (std::vector<uint8_t>{235, 199, 167})) << "the hill climb's environment colour";
  EXPECT_TRUE(g_minigameRoad.paused);
  EXPECT_TRUE(g_minigameRoad.backAtMenu);
  EXPECT_TRUE(g_minigameRoad.deleted) << "leaving the table deletes the game object";
  EXPECT_TRUE(g_minigameRoad.tablePlayShown) << "a table opened after the minigame offers PLAY again";
}

// The table played first leaves nothing behind that the minigame then trips
// over: the same screens, one kernel, one run.
TEST(MinigameRoad, AfterAGameOnTheTableTheMenusMinigameStartsAndLeaves) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  FreshSaveFolder saves;
  ASSERT_TRUE(saves.made);
  g_road = sRoadResult{};
  g_minigameRoad = sMinigameRoadResult{};
  const std::string log = RunTheGame(&RunTableThenMinigameRoad);
  if (!g_minigameRoad.ran) GTEST_SKIP() << "no display for GLFW";
  if (std::getenv("ZQV_ROAD_LOG") != nullptr || HasFailure()) std::fprintf(stderr, "%s", log.c_str());
  EXPECT_TRUE(g_minigameRoad.madeGameObject);
  EXPECT_EQ(g_minigameRoad.corner, (std::vector<uint8_t>{235, 199, 167})) << "the minigame draws on the cabinet";
  EXPECT_TRUE(g_minigameRoad.backAtMenu);
  EXPECT_TRUE(g_minigameRoad.deleted);
}

// The demo minigame played on the table: the level starts by itself behind
// the start dialog, the world is prepared, a key answers the prompt, the
// count runs, the right arrow drives the buggy with its engine heard, key 1
// buys the nitro card with the stars, the time limit ends the run (the score
// sent to the table, both progress files written) and 5 s later the level
// starts and is prepared again, and the quit button leads back to the menu. The clock is stepped: every frame
// is a sixtieth of a second of game time.
struct sMinigamePlayResult {
  bool ran = false;
  bool levelStarted = false;
  bool prepared = false;  // the renderer's readiness reached 7
  bool roadCardReachesGround = false;
  bool promptShown = false;
  bool runningBeforeCount = true;
  bool runningAt3_3 = true;
  bool runningAt3_4 = false;
  bool goShown = false;
  float startX = 0;
  float drivenX = 0;
  bool engineHeard = false;
  std::string stageLineAtStart;  // "chkpnt_txt" as the run starts and after the drive
  std::string stageLineDriven;
  float nitroTimer = 0;
  int32_t starsBeforeNitro = 0;
  int32_t starsAfterNitro = 0;
  bool nitroButtonInWindow = false;  // "shoot1_button" inside "card01_button_window"
  float nitroWindowTop = 0;          // its dimension's top while the card works
  float nitroWindowHeight = 0;
  bool gameOverShown = false;
  bool outOfTimeShown = false;
  int32_t scoreAtGameOver = -1;
  int64_t tableBestScore = -1;
  bool frontEndSaveDecoded = false;
  bool progressDecoded = false;
  bool restarted = false;
  float restartSeconds = 0;
  bool unprepared = false;
  bool preparedAgain = false;
  bool promptAgain = false;
  bool progressSaved = false;
  bool backAtMenu = false;
  bool deleted = false;
};
sMinigamePlayResult g_minigamePlay;

constexpr int32_t kKeyRight = 262;
constexpr int32_t kKey1 = 49;

// The decoded text of a save-container file in the save folder; empty when
// none decodes.
std::string SavedXmlText(const char* name) {
  if (!std::filesystem::exists(GetSaveFolder() + name)) return "";
  return loadContainerText(cSaveContainer(name));
}
// The root element's name of such a file's XML; empty when none.
std::string SavedXmlRoot(const char* name) {
  const std::string text = SavedXmlText(name);
  tinyxml2::XMLDocument document;
  if (text.empty() || document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) return "";
  const tinyxml2::XMLElement* root = document.RootElement();
  return root != nullptr ? root->Name() : "";
}
constexpr double kSteppedFrame = 1.0 / 60.0;

float PlayerX() {
  ecs::Entity* car = currentScene() != nullptr ? currentScene()->player.get() : nullptr;
  const RigidBody* body = car != nullptr ? car->getComponent<RigidBody>() : nullptr;
  return body != nullptr && !body->bodies.empty() && body->bodies[0] != nullptr ? body->bodies[0]->GetPosition().x
                                                                                : 0.0f;
}

bool EngineSounding() {
  ecs::Entity* car = currentScene() != nullptr ? currentScene()->player.get() : nullptr;
  const EngineSound* engine = car != nullptr ? car->getComponent<EngineSound>() : nullptr;
  return engine != nullptr && (engine->voices[0] != -1 || engine->voices[1] != -1);
}

std::string LabelText(const char* name) {
  auto* label = static_cast<cDialogText*>(FindDialogOfType(name, DIALOG_TYPE_TEXT));
  return label != nullptr ? WideToUtf8(label->GetText()) : "";
}
// The metres of a stage line "STAGE: s | NEXT STAGE: m M"; INT_MIN when it
// is not one.
int32_t MetresToNextStage(const std::string& line) {
  int32_t stage = 0;
  int32_t metres = INT_MIN;
  if (std::sscanf(line.c_str(), "STAGE: %d | NEXT STAGE: %d M", &stage, &metres) != 2) return INT_MIN;
  return metres;
}

// From the menu's minigame button to the game object with its front end;
// null when a step failed.
Kocsi3D* EnterTheDemoMinigame(DemoRoad& road) {
  if (!road.WaitUntil([&] { return road.Current() == "menu" && DemoRoad::Shown("minigame_demo"); }, "the menu"))
    return nullptr;
  if (!road.Click("minigame_demo")) return nullptr;
  if (!road.WaitUntil([&] { return currentGame() != nullptr && currentGame()->frontEnd != nullptr; }, "the minigame"))
    return nullptr;
  return currentGame();
}

// The minigame bar's pause button, then the pause page's exit; false when a
// step failed.
bool QuitThroughThePausePage(DemoRoad& road) {
  if (!road.Click("ingame_minigame_options")) return false;
  return road.WaitUntil([] { return DemoRoad::Shown("ingame_pause_menu"); }, "the pause page") &&
         road.Click("ingame_pause_exit");
}

void PlayTheDemoMinigame(DemoRoad& road) {
  Kocsi3D* game = EnterTheDemoMinigame(road);
  if (game == nullptr) return;
  // The start dialog's go step presses the level's button.
  g_minigamePlay.levelStarted = road.WaitUntil([&] { return game->state.levelStarted != 0; }, "the level started");
  if (!g_minigamePlay.levelStarted || game->renderer == nullptr) return;
  g_minigamePlay.prepared = road.WaitUntil([&] { return game->renderer->readiness.load() == 7; }, "the world prepared");
  g_minigamePlay.roadCardReachesGround =
      game->frontEnd != nullptr && game->frontEnd->cardActions().cardGround != nullptr;
  g_minigamePlay.promptShown =
      road.FramesUntil([] { return DemoRoad::Shown("pressstart_4"); }, 300, "the press-start prompt");
  if (!g_minigamePlay.promptShown || currentScene() == nullptr) return;
  road.Frames(30);
  g_minigamePlay.runningBeforeCount = currentScene()->run.running;

  // A key answers the prompt; the run starts at the count's fourth step,
  // 3.34 s later. Frames after the key's release run the count on.
  road.keys = {kKeyRight};
  road.Frames(1);
  road.keys.clear();
  const int32_t answered = road.frames;
  road.FramesUntil([&] { return road.frames - answered >= static_cast<int32_t>(3.3 / kSteppedFrame) - 1; }, 400,
                   "3.3 s of the count");
  g_minigamePlay.runningAt3_3 = currentScene()->run.running;
  g_minigamePlay.runningAt3_4 =
      road.FramesUntil([&] { return currentScene()->run.running; }, 10, "the run started after the count");
  g_minigamePlay.goShown = DemoRoad::Shown("pressstart_0");

  // The right arrow held for 3 s drives the buggy forward.
  g_minigamePlay.startX = PlayerX();
  g_minigamePlay.stageLineAtStart = LabelText("chkpnt_txt");
  road.keys = {kKeyRight};
  for (int32_t i = 0; i < static_cast<int32_t>(3.0 / kSteppedFrame) && road.Frame(); ++i) {
    g_minigamePlay.engineHeard = g_minigamePlay.engineHeard || EngineSounding();
  }
  road.keys.clear();
  g_minigamePlay.drivenX = PlayerX();
  g_minigamePlay.stageLineDriven = LabelText("chkpnt_txt");
  road.KeepFrame("minigame_table.ppm");
  if (cRenderTarget* screen = road.Game()->gameRenderTarget;
      screen != nullptr && screen->GetColorTexture() != nullptr) {
    cTexture* colour = screen->GetColorTexture();
    ReadTexturePixel(colour, colour->GetWidth(), colour->GetHeight(), 0, 0);
  }

  // Key 1 with 600 stars: the nitro card costs 500 at the first stage.
  if (game->frontEnd == nullptr) return;
  game->frontEnd->n_star = 600;
  road.Frames(2);  // the step counts the cards the stars pay for
  g_minigamePlay.starsBeforeNitro = game->frontEnd->n_star;
  road.keys = {kKey1};
  road.Frames(1);
  road.keys.clear();
  g_minigamePlay.nitroTimer = game->frontEnd->cardActions().cardTimers[0];
  g_minigamePlay.starsAfterNitro = game->frontEnd->n_star;
  road.Frames(2);
  // The card's window slides down while the nitro works (0.7 s of its 2.3).
  if (cDialogBase* window = FindDialog("card01_button_window")) {
    road.Frames(40);
    g_minigamePlay.nitroButtonInWindow = FindDialog("card01_button_window|shoot1_button") != nullptr;
    const sDialogRect rect = window->GetRect(false);
    g_minigamePlay.nitroWindowTop = window->GetDimensionRect().top;
    g_minigamePlay.nitroWindowHeight = rect.bottom - rect.top;
  }

  // The time limit passes: the game-over window, the score sent to the
  // table and both progress files written anew, and 5 s later the level
  // starts again and its world is prepared again.
  for (const char* file : {"carmenusavenew.dat", "savegamenew.dat"}) {
    std::filesystem::remove(GetSaveFolder() + file);
  }
  currentScene()->run.raceTime = std::max(0.0, currentScene()->ruleValues().timeLimit - 0.5);
  g_minigamePlay.gameOverShown =
      road.FramesUntil([] { return DemoRoad::Shown("gameover_window"); }, 120, "the game-over window");
  road.Frames(2);  // the text's fade
  g_minigamePlay.outOfTimeShown = DemoRoad::Shown("game_over_window_outoftime_text");
  g_minigamePlay.scoreAtGameOver = static_cast<int32_t>(game->frontEnd->score);
  g_minigamePlay.tableBestScore =
      GetLocalLeaderboards()->GetBestScore(road.Game()->GetLeaderboardDisplayName(road.Game()->GetLeaderboardType()));
  g_minigamePlay.frontEndSaveDecoded = SavedXmlRoot("carmenusavenew.dat") != "";
  {
    // The demo has no stage table: the level's stage folder is what it holds.
    const std::string text = SavedXmlText("savegamenew.dat");
    MinigameProgress progress;
    g_minigamePlay.progressDecoded =
        readProgressText(text, progress) == 1 && text.find("\"hill300\"") != std::string::npos;
  }
  const int32_t over = road.frames;
  g_minigamePlay.restarted =
      road.FramesUntil([&] { return game->state.levelStarted == 0; }, 400, "the start dialog again");
  g_minigamePlay.restartSeconds = static_cast<float>((road.frames - over) * kSteppedFrame);
  // The second start drops the last world's readiness and prepares anew.
  g_minigamePlay.unprepared =
      road.FramesUntil([&] { return game->renderer->readiness.load() != 7; }, 100, "the level started again");
  g_minigamePlay.preparedAgain =
      road.WaitUntil([&] { return game->renderer->readiness.load() == 7; }, "the world prepared again");
  g_minigamePlay.promptAgain =
      road.FramesUntil([] { return DemoRoad::Shown("pressstart_4"); }, 300, "the press-start prompt again");
  g_minigamePlay.progressSaved = std::filesystem::exists(GetSaveFolder() + "savegamenew.dat");

  // Quit: the pause button, then the pause page's exit.
  if (!QuitThroughThePausePage(road)) return;
  g_minigamePlay.backAtMenu = road.WaitUntil([&] { return road.Current() == "menu"; }, "the menu again");
  g_minigamePlay.deleted = road.Game()->minigame == nullptr && currentGame() == nullptr;
}

void RunMinigamePlayRoad(cXKernel* k) {
  if (!k->m_window->IsReady() || k->m_eventControl == nullptr || k->m_d3d == nullptr || k->m_controll == nullptr) {
    return;
  }
  g_minigamePlay.ran = true;
  k->Hooks().updateClock = [](cXKernel* kernel) {
    kernel->m_clock->Update();
    kernel->m_clock->SetFrameTime(kSteppedFrame);
  };
  DemoRoad road(k);
  PlayTheDemoMinigame(road);
  LeaveThroughTheMenusExit(road);
}

TEST(MinigameRoad, DemoLevelStartsCountsDownAndTheRightArrowDrivesTheBuggy) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  FreshSaveFolder saves;
  ASSERT_TRUE(saves.made);
  g_minigamePlay = sMinigamePlayResult{};
  const std::string log = RunTheGame(&RunMinigamePlayRoad);
  if (!g_minigamePlay.ran) GTEST_SKIP() << "no display for GLFW";
  if (std::getenv("ZQV_ROAD_LOG") != nullptr || HasFailure()) std::fprintf(stderr, "%s", log.c_str());
  EXPECT_TRUE(g_minigamePlay.levelStarted);
  EXPECT_NE(log.find("gooooooooo"), std::string::npos) << "the go step";
  EXPECT_TRUE(g_minigamePlay.prepared) << "the level's world prepared in the background";
  EXPECT_TRUE(g_minigamePlay.roadCardReachesGround) << "the road card's ground tools are the renderer's";
  EXPECT_TRUE(g_minigamePlay.promptShown);
  EXPECT_FALSE(g_minigamePlay.runningBeforeCount) << "the prompt waits for a key";
  EXPECT_FALSE(g_minigamePlay.runningAt3_3) << "the count still runs at 3.3 s";
  EXPECT_TRUE(g_minigamePlay.runningAt3_4) << "the run starts at 3.34 s";
  EXPECT_TRUE(g_minigamePlay.goShown) << "GO at the run's start";
  EXPECT_GT(g_minigamePlay.drivenX, g_minigamePlay.startX + 1.0f) << "the right arrow drives the buggy forward";
  EXPECT_TRUE(g_minigamePlay.engineHeard) << "the engine's loops play while it drives";
  // The stage line counts down the metres to the first stage's exit.
  const int32_t metresAtStart = MetresToNextStage(g_minigamePlay.stageLineAtStart);
  const int32_t metresDriven = MetresToNextStage(g_minigamePlay.stageLineDriven);
  EXPECT_GT(metresDriven, 0) << g_minigamePlay.stageLineDriven;
  EXPECT_LT(metresDriven, metresAtStart) << g_minigamePlay.stageLineAtStart << " then "
                                         << g_minigamePlay.stageLineDriven;
  EXPECT_GT(g_minigamePlay.nitroTimer, 2.0f) << "key 1 starts the nitro card's timer";
  EXPECT_EQ(g_minigamePlay.starsBeforeNitro, 600);
  EXPECT_EQ(g_minigamePlay.starsAfterNitro, 100) << "the nitro card costs 500 stars";
  EXPECT_TRUE(g_minigamePlay.nitroButtonInWindow);
  EXPECT_GT(g_minigamePlay.nitroWindowHeight, 0.0f);
  EXPECT_NEAR(g_minigamePlay.nitroWindowTop, 1.0f + 0.3f * g_minigamePlay.nitroWindowHeight,
              0.1f * g_minigamePlay.nitroWindowHeight)
      << "the nitro card's window slides down by 0.3 of its height while the card works";
  EXPECT_TRUE(g_minigamePlay.gameOverShown) << "the time limit ends the run";
  EXPECT_TRUE(g_minigamePlay.outOfTimeShown);
  EXPECT_GT(g_minigamePlay.scoreAtGameOver, 0) << "driving scores";
  EXPECT_EQ(g_minigamePlay.tableBestScore, g_minigamePlay.scoreAtGameOver) << "the score reaches the table";
  EXPECT_TRUE(g_minigamePlay.frontEndSaveDecoded) << "carmenusavenew.dat written at game over";
  EXPECT_TRUE(g_minigamePlay.progressDecoded) << "savegamenew.dat written at game over";
  EXPECT_TRUE(g_minigamePlay.restarted);
  EXPECT_NEAR(g_minigamePlay.restartSeconds, 5.0f, 0.6f) << "the level starts again 5 s after the game over";
  EXPECT_TRUE(g_minigamePlay.unprepared && g_minigamePlay.preparedAgain) << "the second start prepares its world again";
  EXPECT_TRUE(g_minigamePlay.promptAgain);
  EXPECT_TRUE(g_minigamePlay.progressSaved) << "the progress file in the save folder";
  EXPECT_TRUE(g_minigamePlay.backAtMenu);
  EXPECT_TRUE(g_minigamePlay.deleted);
  // Every name the hill climb looks up is in its content. Searched in every
  // mode by design: the tank's track models and texture, released at the
  // end; the line batches' dot, released whether a batch was made or not;
  // the flag shader, given the clock each frame, loaded only by levels
  // with flags.
  std::set<std::string> allowed = kTableOptional;
  allowed.insert({"tankchain", "tankchain2", "Tank_Texture_Blue", "dust2", "flag5"});
  for (const std::string& line : FailedSearches(log, allowed)) ADD_FAILURE() << line;
}

// The same road twice in one process: the first run ends in the middle of a
// nitro boost with stars and score left over; the second start of the
// minigame runs the full set-up again and meets the run values of a first
// start at its prompt.
struct sRunValuesAtPrompt {
  bool ran = false;
  bool setUpRan = false;  // a new scene, the level groups and both set-up stages
  bool prepared = false;
  bool prompt = false;
  bool running = false;
  int32_t setupStages = -1;
  int32_t startPromptState = -1;
  int32_t goFrameCountdown = -1;
  int32_t shaderSetupPending = -1;
  int32_t levelStarted = -1;
  int32_t n_star = -1;
  int32_t stageIndex = -1;
  float score = -1;
  float cardTimer0 = -1;
  double raceTime = -1;
  double timeLimit = -1;
  bool backAtMenu = false;
  bool deleted = false;

  auto Values() const {
    return std::tuple(setupStages, startPromptState, goFrameCountdown, shaderSetupPending, levelStarted, n_star,
                      stageIndex, score, cardTimer0, raceTime, timeLimit);
  }
};
sRunValuesAtPrompt g_twoRoads[2];
int32_t g_twoRoadsRun = 0;

void PlayToTheRunAndQuit(DemoRoad& road, sRunValuesAtPrompt& result, bool leaveMidBoost) {
  Kocsi3D* game = EnterTheDemoMinigame(road);
  if (game == nullptr) return;
  result.setUpRan =
      currentScene() != nullptr && game->levelGroups.count("lvl_0") == 1 && game->state.runValues.setupStages == 3;
  if (!road.WaitUntil([&] { return game->state.levelStarted != 0; }, "the level started") || game->renderer == nullptr)
    return;
  result.prepared = road.WaitUntil([&] { return game->renderer->readiness.load() == 7; }, "the world prepared");
  result.prompt = road.FramesUntil([] { return DemoRoad::Shown("pressstart_4"); }, 300, "the press-start prompt");
  if (!result.prompt || currentScene() == nullptr || game->frontEnd == nullptr) return;
  const FrontEndRunValues& run = game->state.runValues;
  result.setupStages = run.setupStages;
  result.startPromptState = run.startPromptState;
  result.goFrameCountdown = run.goFrameCountdown;
  result.shaderSetupPending = run.shaderSetupPending;
  result.levelStarted = game->state.levelStarted;
  result.n_star = game->frontEnd->n_star;
  result.stageIndex = game->frontEnd->stageIndex;
  result.score = game->frontEnd->score;
  result.cardTimer0 = game->frontEnd->cardActions().cardTimers[0];
  result.raceTime = currentScene()->run.raceTime;
  result.timeLimit = currentScene()->ruleValues().timeLimit;

  // A key, the count, then the right arrow.
  road.Key(kKeyRight, 1);
  result.running = road.FramesUntil([&] { return currentScene()->run.running; }, 400, "the run started");
  road.keys = {kKeyRight};
  road.Frames(60);
  if (leaveMidBoost) {
    game->frontEnd->n_star = 1234;
    road.keys = {kKeyRight, kKey1};
    road.Frames(1);
  }
  road.keys.clear();

  if (!QuitThroughThePausePage(road)) return;
  result.backAtMenu = road.WaitUntil([&] { return road.Current() == "menu"; }, "the menu again");
  result.deleted = road.Game()->minigame == nullptr && currentGame() == nullptr && currentScene() == nullptr;
}

void RunTwoRoadsRoad(cXKernel* k) {
  if (!k->m_window->IsReady() || k->m_eventControl == nullptr || k->m_d3d == nullptr || k->m_controll == nullptr) {
    return;
  }
  k->Hooks().updateClock = [](cXKernel* kernel) {
    kernel->m_clock->Update();
    kernel->m_clock->SetFrameTime(kSteppedFrame);
  };
  g_twoRoads[g_twoRoadsRun].ran = true;
  DemoRoad road(k);
  PlayToTheRunAndQuit(road, g_twoRoads[g_twoRoadsRun], g_twoRoadsRun == 0);
  LeaveThroughTheMenusExit(road);
}

TEST(MinigameRoad, TheSameRoadTwiceInOneProcessStartsTheSecondRunAfresh) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  FreshSaveFolder saves;  // one for both: the second start reads what the first saved
  ASSERT_TRUE(saves.made);
  for (g_twoRoadsRun = 0; g_twoRoadsRun < 2; ++g_twoRoadsRun) {
    g_twoRoads[g_twoRoadsRun] = sRunValuesAtPrompt{};
    const std::string log = RunTheGame(&RunTwoRoadsRoad);
    if (!g_twoRoads[g_twoRoadsRun].ran) GTEST_SKIP() << "no display for GLFW";
    if (std::getenv("ZQV_ROAD_LOG") != nullptr || HasFailure()) std::fprintf(stderr, "%s", log.c_str());
  }
  for (const sRunValuesAtPrompt& run : g_twoRoads) {
    EXPECT_TRUE(run.setUpRan) << "every start runs the full set-up";
    EXPECT_TRUE(run.prepared);
    EXPECT_TRUE(run.prompt);
    EXPECT_TRUE(run.running) << "the count starts the run";
    EXPECT_TRUE(run.backAtMenu);
    EXPECT_TRUE(run.deleted);
  }
  EXPECT_EQ(g_twoRoads[1].Values(), g_twoRoads[0].Values()) << "the second start meets a first start's values";
  EXPECT_EQ(g_twoRoads[0].n_star, 0);
  EXPECT_EQ(g_twoRoads[0].setupStages, 3);
}

}  // namespace

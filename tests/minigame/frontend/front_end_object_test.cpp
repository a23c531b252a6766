// The front end object: its run values over a life cycle, the grouped
// number text, the predefined routes, the random streams, the delayed calls
// and the lookup-and-set helpers over the real dialog framework.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../front_end_support.h"
#include "effects/particle_world.h"
#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/variable_table.h"
#include "math/spline_path.h"
#include "minigame/gameplay/predefined_routes.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/delayed_calls.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/run_values.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"

using namespace zqv;

namespace {

struct ModeRestore {
  ~ModeRestore() { antMenu().selectMinigame("minigame_TankvsZombie"); }
};

}  // namespace

TEST(FrontEndObject, DestructionPutsTheGameObjectsRunValuesBackButKeepsModeAndLevelStarted) {
  ModeRestore restore;
  Kocsi3D game("minigame");
  {
    antMenu& first = *game.frontEnd;
    EXPECT_EQ(&first.runValues(), &game.state.runValues) << "the game object holds them";
    EXPECT_EQ(&first.routes(), &game.state.routes);
    EXPECT_EQ(game.state.runValues.shadowsSupported, 1);
    EXPECT_EQ(first.trackStart, 0) << "the previous minigame was not mode 3";
    EXPECT_EQ(first.dustParticles->GetSlotCount(), 400);
    EXPECT_EQ(first.cardData[63].limit, 20);
    first.selectMinigame("minigame_TuningMasters");
    FrontEndRunValues& run = game.state.runValues;
    run.shaderSetupPending = 0;
    run.goFrameCountdown = 7;
    run.inGameLastFrame = run.setupStages = run.startPromptState = 3;
    run.runClock = 2.5f;
    run.touchStartState = 0;
    run.lastselmesh = run.resetroad_update = run.needroadreset = 4;
    run.repairprice = 5;
    run.n_win = 6;
    run.game_rated = 1;
    run.carOwned["tank01"] = 1;
    run.levelGroupName = "campaign";
    game.state.levelStarted = 1;
    game.state.lastplayedpage = 2;
    delete game.frontEnd;
    game.frontEnd = nullptr;
  }
  const FrontEndRunValues& run = game.state.runValues;
  EXPECT_EQ(run.shadowsSupported, 0);
  EXPECT_EQ(run.shaderSetupPending, 1);
  EXPECT_EQ(run.goFrameCountdown, 0);
  EXPECT_EQ(run.inGameLastFrame + run.setupStages + run.startPromptState, 0);
  EXPECT_EQ(run.runClock, 0.0f);
  EXPECT_EQ(run.touchStartState, 1);
  EXPECT_EQ(run.lastselmesh + run.resetroad_update + run.needroadreset, 0);
  EXPECT_EQ(run.repairprice, 1000);
  EXPECT_EQ(run.n_win, 0);
  EXPECT_EQ(run.game_rated, 0);
  EXPECT_TRUE(run.carOwned.empty());
  EXPECT_TRUE(run.levelGroupName.empty());
  EXPECT_EQ(game.state.levelStarted, 1) << "kept";
  EXPECT_EQ(game.state.lastplayedpage, 2) << "kept";
  EXPECT_EQ(modeSettings().mode, 3) << "the mode settings are kept";
  game.frontEnd = new antMenu(&game);
  EXPECT_EQ(game.frontEnd->trackStart, 2300) << "the previous minigame played mode 3";
}

// The out-of-game screens' choices go to the current game object, a missing
// name as an empty one.
TEST(FrontEndObject, OutOfGameChoicesGoToTheCurrentGameObject) {
  Kocsi3D game("minigame");
  std::vector<std::string> seen;
  game.outGameChoice = [&seen](std::string dialog, std::string control) { seen.push_back(dialog + "|" + control); };
  game.frontEnd->outGameMenu("upgrade_index", "2");
  game.frontEnd->outGameMenu(nullptr, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"upgrade_index|2", "|"}));
}

TEST(FrontEndObject, GroupedNumbersPutACommaEveryThreeDigits) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {1000, "1,000"},
               {1005, "1,005"},
               {1234567, "1,234,567"},
               {1000000, "1,000,000"},
               {1234567890, "234,567,890"}};
  for (const auto& c : cases) {
    char text[92];
    formatGrouped(text, c.value);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

TEST(FrontEndObject, PredefinedRoutesAreBuiltOnce) {
  std::vector<cSplinePath> routes;
  buildPredefinedRoutes(routes);
  buildPredefinedRoutes(routes);
  const size_t counts[19] = {7, 7, 7, 11, 15, 11, 11, 7, 7, 11, 9, 10, 11, 3, 3, 3, 3, 7, 11};
  ASSERT_EQ(routes.size(), 19u) << "a second set-up adds none";
  for (size_t i = 0; i < routes.size(); ++i) {
    EXPECT_EQ(routes[i].points.size(), counts[i]) << "route " << i;
    EXPECT_EQ(routes[i].routeFlag, i == 17 || i == 18 ? 1 : 0) << "route " << i;
    EXPECT_EQ(routes[i].looped, 0);
    EXPECT_GT(routes[i].totalLength, 0.0f) << "lengths computed";
  }
  EXPECT_FLOAT_EQ(routes[7].points[3].y, 4.5f);
  EXPECT_FLOAT_EQ(routes[12].points.back().x, -9.0f);
}

TEST(FrontEndObject, RandomStreamsFollowTheIntegerHash) {
  antMenu menu;
  std::array<uint32_t, 16>& randomStreams = menu.state().randomStreams;
  randomStreams[0] = 0;
  EXPECT_EQ(menu.streamRandom(0), 1376312589);
  randomStreams[3] = randomStreams[9] = 12345;
  int32_t last = 0;
  for (int i = 0; i < 1000; ++i) {
    last = menu.streamRandom(3);
    ASSERT_EQ(menu.streamRandom(9), last) << "streams seeded alike run alike";
    ASSERT_GE(last, 0);
  }
  EXPECT_EQ(last, 958694439) << "the reference formula after 1000 steps";
}

TEST(FrontEndObject, DelayedCallRunsOnceInTheFrameItsCountdownDropsBelowZero) {
  DelayedCallTable table;
  int calls = 0;
  table.arm(2, 0.5f, [&calls] { ++calls; });
  table.tick(0.3f);
  EXPECT_EQ(calls, 0);
  table.tick(0.3f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(table.record(2).countdown, 0.0f);
  table.tick(1.0f);
  EXPECT_EQ(calls, 1) << "once";

  int replaced = 0;
  table.arm(2, 0.5f, [&calls] { ++calls; });
  table.arm(2, 2.0f, [&replaced] { ++replaced; });
  table.tick(1.0f);
  EXPECT_EQ(calls + replaced, 1) << "the new delay holds";
  table.tick(1.5f);
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(calls, 1) << "the old callable is gone";

  int exact = 0;
  table.arm(0, 0.5f, [&exact] { ++exact; });
  table.tick(0.25f);
  table.tick(0.25f);
  EXPECT_EQ(exact, 1) << "a countdown landing on 0 still runs its call";

  table.arm(1, 0.1f, [&calls] { ++calls; });
  table.clear(1);
  table.arm(7, 0.1f, [&calls] { ++calls; });
  table.tick(1.0f);
  EXPECT_EQ(calls, 1) << "cleared and out-of-range slots run nothing";
}

TEST_F(FrontEndHelpers, MeshNamesMatchUpToTheShorterName) {
  cObjectEntry* car = kernel->m_manObject->Create("car", 0);
  std::vector<cMesh*> meshes;
  for (const char* name : {"xkerek", "kerek_front", "ker"}) {
    cMesh* mesh = new cMesh(car, static_cast<int32_t>(meshes.size()));
    mesh->Name = name;
    if (!meshes.empty()) meshes.back()->Next = mesh;
    meshes.push_back(mesh);
  }
  car->SetFirstMesh(meshes.front());
  EXPECT_EQ(findMeshByName("car", "kerek"), meshes[1]) << "the text is a prefix of the name";
  meshes[1]->Name = "body";
  EXPECT_EQ(findMeshByName("car", "kerek"), meshes[2]) << "the name is a prefix of the text";
  meshes[2]->Name = "wheel";
  EXPECT_EQ(findMeshByName("car", "kerek"), nullptr) << "xkerek does not match";
  EXPECT_EQ(findMeshByName("bus", "kerek"), nullptr);
  setMeshesVisibleContaining("car", "", 0);
  setMeshesVisibleContaining("car", "kerek", 1);
  EXPECT_EQ(meshes[0]->RenderState->Visible.load(), 1);
  EXPECT_EQ(meshes[2]->RenderState->Visible.load(), 0);
}

TEST_F(FrontEndHelpers, ControlsChangeOnlyWhenTheirTypeFits) {
  EXPECT_EQ(parseDigits("a1b2c3", 4), 12);
  EXPECT_EQ(parseDigits("x", 4), 0);

  cDialogButton* button = add<cDialogButton>("button");
  button->SetTexture("up");
  button->SetSecondaryTexture("down");
  setButtonTextures("button", "other", 0);
  EXPECT_STREQ(button->GetTexture(), "up");
  EXPECT_STREQ(button->GetSecondaryTexture(), "down");
  setButtonTextures("button", "other", 3);
  EXPECT_STREQ(button->GetTexture(), "other");
  EXPECT_STREQ(button->GetSecondaryTexture(), "other");
  setButtonTextures("button", "third", 2);
  EXPECT_STREQ(button->GetTexture(), "other");
  EXPECT_STREQ(button->GetSecondaryTexture(), "third");

  cDialogImage* image = add<cDialogImage>("image");
  cDialogText* label = add<cDialogText>("label");
  setLabelText("image", "changed");
  setLabelText("missing", "changed");
  setLabelText("label", "ready");
  EXPECT_EQ(label->GetDisplayText(), u"ready");
  EXPECT_EQ(getLabelText("label"), u"ready");
  EXPECT_EQ(getLabelText("image"), u"");
  setLabelNumber("label", -42);
  EXPECT_EQ(getLabelText("label"), u"-42");
  setImageTexture("label", "pic");
  setImageTexture("image", "pic");
  EXPECT_EQ(image->GetTexture(), "pic");
  setButtonTextures("image", "pic2", 3);
  EXPECT_EQ(image->GetTexture(), "pic");
}

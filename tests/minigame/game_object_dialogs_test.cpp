// The game object's dialog set as its resource loading reads it: the root
// stays out of the dialogs' global layout pass, and the hill climb's set
// brings the atlas whose item "background" the bars show.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw2d/atlas_map.h"
#include "draw2d/draw2d_test_support.h"
#include "factory_support.h"
#include "front_end_support.h"
#include "minigame/kocsi3d/kocsi3d.h"
#include "support/source_file.h"
#include "ui/dialog_base.h"

namespace zqv {
namespace {

class GameObjectDialogs : public FrontEndHelpers {
 protected:
  void SetUp() override {
    FrontEndHelpers::SetUp();
    kernel->m_manAtlasMap = new cManAtlasMap();
    game = std::make_unique<Kocsi3D>("minigame");
    game->services.texture = kernel->m_manTexture;
    game->services.atlas = kernel->m_manAtlasMap;
  }
  void TearDown() override {
    game.reset();
    delete kernel->m_manAtlasMap;
    kernel->m_manAtlasMap = nullptr;
    FrontEndHelpers::TearDown();
  }

  factory_support::ModeScope mode{"minigame_HillClimb6"};
  test2d::MemoryFiles files;
  std::unique_ptr<Kocsi3D> game;
};

TEST_F(GameObjectDialogs, TheRootIsKeptOutOfTheGlobalLayoutPassWhateverItsFileSays) {
  files.Add("script/minigame/menu2Dummy.xml", "<dialogs name=\"minigame\"><menu name=\"minigame_main\"/></dialogs>");
  game->loadResources();
  ASSERT_NE(game->rootDialog, nullptr);
  EXPECT_TRUE(game->rootDialog->IsSeparated());
}

TEST_F(GameObjectDialogs, TheHillClimbsSetLoadsTheAtlasHoldingTheBarsBackground) {
  for (const char* name : {"script/minigame/menu2Dummy.xml", "texture/minigame/minigame_hud.xml"}) {
    const std::string text = testsupport::ReadSourceFile(std::string("content/") + name);
    ASSERT_FALSE(text.empty()) << name;
    files.Add(name, text);
  }
  game->loadResources();
  ASSERT_NE(game->rootDialog, nullptr);
  EXPECT_NE(kernel->m_manAtlasMap->FindItem("background"), nullptr);
  // The garage offers the rewarded videos the game object asks for.
  cDialogBase* garage = game->rootDialog->FindByName("upgrade");
  ASSERT_NE(garage, nullptr);
  for (const char* button : {"icon_ads_coin_button", "icon_ads_star_button"})
    EXPECT_NE(garage->FindByName(button), nullptr) << button;
}

}  // namespace
}  // namespace zqv

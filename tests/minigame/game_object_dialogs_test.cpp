// The game object's dialog set as its resource loading reads it: the root
// stays out of the dialogs' global layout pass, and the hill climb's set
// brings the atlas whose item "background" the bars show.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw2d/atlas_map.h"
#include "draw2d/draw2d_test_support.h"
#include "draw2d/font_manager.h"
#include "factory_support.h"
#include "front_end_support.h"
#include "minigame/state/kocsi3d.h"
#include "support/source_file.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_layout.h"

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

// The tuning game's HUD on the cabinet's screen (861 x 480): its time,
// score, star and box texts, laid out in the display font at their widest,
// stand apart: texts side by side at least a letter's width (the display
// font's letters are about 0.026 of the screen wide at size 99).
TEST_F(GameObjectDialogs, TheTuningGamesHudTextsDoNotOverlap) {
  const factory_support::ModeScope tuning{"minigame_TuningMasters"};
  kernel->m_d3d->OnTargetBound(861, 480);
  for (const char* name : {"script/minigame/menu3Dummy.xml", "texture/minigame/minigame_hud.xml"}) {
    files.Add(name, testsupport::ReadSourceFile(std::string("content/") + name));
  }
  for (const char* name : {"dmd_big.fnt", "dmd_big_0.png"}) {
    std::ifstream in(std::string(ZQV_GENERATED_CONTENT) + "/font/" + name, std::ios::binary);
    files.Add(std::string("font/") + name,
              std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  kernel->m_manFont = new cManFont();
  ASSERT_NE(kernel->m_manFont->CreateFont("font/", "dmd_big"), nullptr);
  game->loadResources();
  ASSERT_NE(game->rootDialog, nullptr);
  const std::pair<const char*, std::u16string> texts[] = {{"ingame_time_level_text", u"00:00:00"},
                                                          {"ingame_score_level_text", u"YOUR SCORE\n123456"},
                                                          {"ingame_coin_level_text", u"YOUR STAR\n1234"},
                                                          {"ingame_pbox_level_text", u"YOUR BOX\n12"}};
  std::vector<cDialogText*> labels;
  for (const auto& [name, text] : texts) {
    auto* label = dynamic_cast<cDialogText*>(game->rootDialog->FindByName(name));
    ASSERT_NE(label, nullptr) << name;
    label->SetText(text);
    labels.push_back(label);
  }
  RunDialogLayoutPass(game->rootDialog);
  for (size_t i = 0; i < labels.size(); ++i) {
    const sDialogRect a = labels[i]->GetBaseDimension();
    ASSERT_GT(a.Width(), 0.0f) << texts[i].first;
    for (size_t j = i + 1; j < labels.size(); ++j) {
      const sDialogRect b = labels[j]->GetBaseDimension();
      constexpr float kLetter = 0.02f;
      const bool apart =
          a.right + kLetter <= b.left || b.right + kLetter <= a.left || a.bottom <= b.top || b.bottom <= a.top;
      EXPECT_TRUE(apart) << texts[i].first << " " << a.left << "," << a.top << " - " << a.right << "," << a.bottom
                         << " overlaps " << texts[j].first << " " << b.left << "," << b.top << " - " << b.right << ","
                         << b.bottom;
    }
  }
  delete kernel->m_manFont;
  kernel->m_manFont = nullptr;
}

}  // namespace
}  // namespace zqv

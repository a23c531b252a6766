// The game object's dialog set as its resource loading reads it: the root
// stays out of the dialogs' global layout pass, and the hill climb's set
// brings the atlas whose item "background" the bars show.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../factory_support.h"
#include "../front_end_support.h"
#include "draw2d/atlas_map.h"
#include "draw2d/draw2d_test_support.h"
#include "draw2d/font_manager.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "support/source_file.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_layout.h"
#include "ui/settings/dialog_settings.h"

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
    GetDialogFrameworkSettings().useAtlas = usedAtlas;
    delete kernel->m_manFont;
    kernel->m_manFont = nullptr;
    delete kernel->m_manAtlasMap;
    kernel->m_manAtlasMap = nullptr;
    FrontEndHelpers::TearDown();
  }

  // Loads the content's dialog set of the current mode, with its atlas and
  // the display font, onto the cabinet's screen (861 x 480) as the game
  // object's resource loading does.
  void loadContentSet(const char* set) {
    kernel->m_d3d->OnTargetBound(861, 480);
    for (const std::string& name :
         {std::string("script/minigame/") + set, std::string("texture/minigame/minigame_hud.xml"),
          std::string("texture/ui/qx_ui.xml"), std::string("texture/ui/qx_ui.png")})
      files.Add(name, testsupport::ReadSourceFile("content/" + name));
    // The game's own atlas holds the buttons' picture.
    kernel->m_manAtlasMap->Load("texture/ui/", "qx_ui", 0);
    GetDialogFrameworkSettings().useAtlas = true;
    if (kernel->m_manFont == nullptr) {
      for (const char* name : {"dmd_big.fnt", "dmd_big_0.png"}) {
        std::ifstream in(std::string(ZQV_GENERATED_CONTENT) + "/font/" + name, std::ios::binary);
        files.Add(std::string("font/") + name,
                  std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
      }
      kernel->m_manFont = new cManFont();
      ASSERT_NE(kernel->m_manFont->CreateFont("font/", "dmd_big"), nullptr);
    }
    game->loadResources();
    ASSERT_NE(game->rootDialog, nullptr) << set;
  }
  // Gives the named labels their texts; missing ones are skipped.
  std::vector<cDialogText*> fillLabels(const std::vector<std::pair<const char*, std::u16string>>& texts) {
    std::vector<cDialogText*> labels;
    for (const auto& [name, text] : texts) {
      auto* label = dynamic_cast<cDialogText*>(game->rootDialog->FindByName(name));
      if (label == nullptr) continue;
      label->SetText(text);
      labels.push_back(label);
    }
    return labels;
  }

  factory_support::ModeScope mode{"minigame_HillClimb6"};
  test2d::MemoryFiles files;
  std::unique_ptr<Kocsi3D> game;
  const bool usedAtlas = GetDialogFrameworkSettings().useAtlas;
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
  loadContentSet("menu3Dummy.xml");
  const std::vector<std::pair<const char*, std::u16string>> texts = {{"ingame_time_level_text", u"00:00:00"},
                                                                     {"ingame_score_level_text", u"YOUR SCORE\n123456"},
                                                                     {"ingame_coin_level_text", u"YOUR STAR\n1234"},
                                                                     {"ingame_pbox_level_text", u"YOUR BOX\n12"}};
  const std::vector<cDialogText*> labels = fillLabels(texts);
  ASSERT_EQ(labels.size(), texts.size());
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
}

// Every mode's dialog set as the run shows it on the cabinet's screen.
struct ModeSet {
  const char* type;
  const char* set;
};
class ModeDialogSet : public GameObjectDialogs, public testing::WithParamInterface<ModeSet> {};

// Each text of the named control's tree that shows.
void shownTexts(cDialogBase* control, std::vector<cDialogText*>& out) {
  if (control == nullptr || !control->IsVisible()) return;
  auto* text = dynamic_cast<cDialogText*>(control);
  if (text != nullptr && !text->GetDisplayText().empty()) out.push_back(text);
  for (cDialogBase* child : control->GetChildren()) shownTexts(child, out);
}

// The HUD's texts as a run writes them, at their widest.
std::vector<std::pair<const char*, std::u16string>> hudTextsAtTheirWidest() {
  return {{"ingame_time_level_text", u"00:00:00"},
          {"ingame_score_level_text", u"YOUR SCORE\n123456"},
          {"ingame_coin_level_text", u"YOUR STAR\n1234"},
          {"ingame_pbox_level_text", u"YOUR BOX\n12"},
          {"chkpnt_txt", u"STAGE: 1 | NEXT STAGE: 474 M"}};
}

bool overlap(const sDialogRect& a, const sDialogRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The game object shows "minigame_main" for the whole run, under the HUD:
// nothing of it shares its place with the HUD's texts at their widest.
TEST_P(ModeDialogSet, ThePageUnderTheRunLeavesTheHudTextsClear) {
  const factory_support::ModeScope scope{GetParam().type};
  loadContentSet(GetParam().set);
  const std::vector<cDialogText*> hud = fillLabels(hudTextsAtTheirWidest());
  ASSERT_GE(hud.size(), 3u);
  RunDialogLayoutPass(game->rootDialog);
  std::vector<cDialogText*> under;
  shownTexts(game->rootDialog->FindByName("minigame_main"), under);
  for (cDialogText* text : under) {
    const sDialogRect a = text->GetBaseDimension();
    for (cDialogText* label : hud) {
      const sDialogRect b = label->GetBaseDimension();
      EXPECT_FALSE(overlap(a, b)) << text->GetName() << " " << a.left << "," << a.top << " - " << a.right << ","
                                  << a.bottom << " lies on " << label->GetName() << " " << b.left << "," << b.top
                                  << " - " << b.right << "," << b.bottom;
    }
  }
}

// At game over the HUD stays as the run left it (the in-game step writes its
// stage line every frame) and the game-over window shows over it: the
// window's texts, each reason among them, stand clear of the HUD's texts.
TEST_P(ModeDialogSet, TheGameOverTextsStandClearOfTheHudTexts) {
  const factory_support::ModeScope scope{GetParam().type};
  loadContentSet(GetParam().set);
  const std::vector<cDialogText*> hud = fillLabels(hudTextsAtTheirWidest());
  cDialogBase* window = game->rootDialog->FindByName("gameover_window");
  ASSERT_NE(window, nullptr);
  window->SetVisible(true, false);
  for (cDialogBase* child : window->GetChildren()) child->SetVisible(true, false);
  RunDialogLayoutPass(game->rootDialog);
  std::vector<cDialogText*> over;
  shownTexts(window, over);
  ASSERT_FALSE(over.empty());
  for (cDialogText* text : over) {
    const sDialogRect a = text->GetBaseDimension();
    for (cDialogText* label : hud) {
      const sDialogRect b = label->GetBaseDimension();
      EXPECT_FALSE(overlap(a, b)) << text->GetName() << " " << a.top << " - " << a.bottom << " lies on "
                                  << label->GetName() << " " << b.top << " - " << b.bottom;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, ModeDialogSet,
    testing::Values(ModeSet{"minigame_TankvsZombie", "menuDummy.xml"}, ModeSet{"minigame_HillClimb6", "menu2Dummy.xml"},
                    ModeSet{"minigame_TuningMasters", "menu3Dummy.xml"}, ModeSet{"minigame_FlyRacer", "menu4Dummy.xml"},
                    ModeSet{"minigame_MoonPatrol", "menu5Dummy.xml"}, ModeSet{"minigame_carTrailer", "menu6Dummy.xml"},
                    ModeSet{"minigame_uphillTractor", "menu7Dummy.xml"}));

// The card step slides a card that holds no use down the screen's bottom
// edge: its cost goes out of view with it, while a playable card's cost
// stays in view.
class CardRowDialogSet : public ModeDialogSet {};

TEST_P(CardRowDialogSet, ACardWithoutAUseTakesItsCostOutOfViewWithIt) {
  factory_support::ModeScope scope{GetParam().type};
  loadContentSet(GetParam().set);
  antMenu& menu = scope.menu;
  // Cards 0 and 5 playable, 1 and 3 without a use (mode 3's grip costs 0).
  const int32_t costs[6] = {500, 10, 100, 0, 100, 1000};
  for (int32_t k = 0; k < 6; ++k) menu.runValues().cardCost[k] = costs[k];
  for (int32_t& count : menu.cardActions().cardCounts) count = 0;
  menu.cardActions().cardCounts[0] = menu.cardActions().cardCounts[5] = 1;
  // The step measures the laid-out cards.
  RunDialogLayoutPass(game->rootDialog);
  RunDialogLayoutPass(game->rootDialog);
  RunDialogLayoutPass(game->rootDialog);
  menu.refreshCardButtons();
  const struct {
    const char* window;
    bool playable;
  } cards[] = {{"card01_button_window", true},
               {"card02_button_window", false},
               {"card04_button_window", false},
               {"card06_button_window", true}};
  // A card's slide holds it at its target once there.
  auto slid = [&](cDialogBase* window) {
    const auto* path = static_cast<const sPathEffect*>(DialogEffects().Get(window, "dimension"));
    return path == nullptr || path->points.empty() ||
           std::fabs(window->GetDimensionRect().top - path->points.back().y) < 1e-3f;
  };
  auto allSlid = [&] {
    for (const auto& card : cards) {
      cDialogBase* window = game->rootDialog->FindByName(card.window);
      if (window != nullptr && !slid(window)) return false;
    }
    return true;
  };
  for (int32_t frame = 0; frame < 1000 && !allSlid(); ++frame) DialogEffects().Update(0.05f);
  RunDialogLayoutPass(game->rootDialog);
  int32_t checked = 0;
  for (const auto& card : cards) {
    cDialogBase* window = game->rootDialog->FindByName(card.window);
    if (window == nullptr) continue;
    ++checked;
    EXPECT_TRUE(slid(window)) << card.window << " did not reach its place";
    // The cost and the key name above the button.
    std::vector<cDialogText*> texts;
    shownTexts(window, texts);
    for (cDialogText* text : texts) {
      if (text->GetParent() != window) continue;
      const sDialogRect at = text->GetRect(false);
      if (card.playable) {
        EXPECT_LE(at.bottom, 1.0f) << text->GetName() << " of a playable card: " << at.top << " - " << at.bottom;
      } else {
        EXPECT_GE(at.top, 1.0f) << text->GetName() << " of a card without a use: " << at.top << " - " << at.bottom;
      }
    }
  }
  EXPECT_GE(checked, 3);
}

// Mode 6's cards are played without a cost (its card step writes none):
// its card row shows no cost.
TEST_F(GameObjectDialogs, TheTrailerGamesCardsShowNoCost) {
  factory_support::ModeScope trailer{"minigame_carTrailer"};
  loadContentSet("menu6Dummy.xml");
  for (int32_t& count : trailer.menu.cardActions().cardCounts) count = 1;
  trailer.menu.refreshCardButtons();
  RunDialogLayoutPass(game->rootDialog);
  int32_t cards = 0;
  for (const char* name :
       {"card01_button_window", "card02_button_window", "card04_button_window", "card06_button_window"}) {
    cDialogBase* window = game->rootDialog->FindByName(name);
    if (window == nullptr) continue;
    ++cards;
    std::vector<cDialogText*> texts;
    shownTexts(window, texts);
    for (cDialogText* text : texts) {
      const std::u16string shown = text->GetDisplayText();
      EXPECT_NE(text->GetParent(), window) << name << " shows " << std::string(shown.begin(), shown.end());
    }
  }
  EXPECT_EQ(cards, 3);
}

INSTANTIATE_TEST_SUITE_P(CardModes, CardRowDialogSet,
                         testing::Values(ModeSet{"minigame_HillClimb6", "menu2Dummy.xml"},
                                         ModeSet{"minigame_TuningMasters", "menu3Dummy.xml"},
                                         ModeSet{"minigame_uphillTractor", "menu7Dummy.xml"}));

}  // namespace
}  // namespace zqv

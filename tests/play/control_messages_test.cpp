// The play screen's answers to its in-game controls' messages, sent through
// OnMessage as the dialog system writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_screen_fixture.h"
#include "support/log_capture.h"
#include "ui/dialog_progress_bar.h"
#include "ui/dialog_text.h"

using namespace zqv;
using namespace zqv::testsupport;

namespace {

struct ControlMessagesTest : GameScreenFixture {
  std::vector<std::string> menuLog;
  void SetUp() override {
    GameScreenFixture::SetUp();
    kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &menuLog));
  }
  // A button click as the dialog system reports it.
  int Click(const std::string& name) {
    return screen->OnMessage(("DIALOG 4 panel " + name + " 1").c_str());
  }
};

TEST_F(ControlMessagesTest, MenuPageAndBackControlsQueueTheirCodes) {
  struct Case {
    const char* name;
    std::vector<int32_t> codes;
    bool closesPreview = false;
  };
  const Case cases[] = {
      {"ingame_button_settings", {14}},
      {"button_volumes", {14, 90, 86}},
      {"ingame_options_light", {14, 90, 86}},
      {"ingame_minigame_options", {25}},
      {"ingame_button_resume", {26}},
      {"ingame_button_callhelp", {26, 27}},
      {"freecam_button_back", {0}},
      {"menu_ingame_env_fly", {7}},
      {"leaderboards_button_back", {}},
      {"options_button_back", {0}, true},
      {"ambientsound_popup_icon_button", {0}, true},
      {"switch_glass_quality", {99, 89}},
      {"switch_room", {83, 85}},
      {"switch_reflection", {83}},
      {"slider_led_coloring_hue", {110}},
      {"envoptions_comode_type", {148}},
      {"switch_playfieldwindow", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c_pinballtable::menuOpen = 1;
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(Click(c.name), 0);
    EXPECT_EQ(screen->Drain(), c.codes);
    EXPECT_EQ(log.Take().find("UNKNOWN"), std::string::npos);
    EXPECT_EQ(c_pinballtable::menuOpen, c.closesPreview ? 0 : 1);
  }
  c_pinballtable::menuOpen = 0;
  EXPECT_EQ(menuLog, std::vector<std::string>({"menu.msg:resolution_switch"}));
}

TEST_F(ControlMessagesTest, GameTimeInfoButtonsEndItsPause) {
  for (const char* name : {"ingame_gtbinfo_never", "ingame_gtbinfo_ok"}) {
    SCOPED_TRACE(name);
    Add(std::string("countdown"));
    screen->vrPanelIndex = 2;
    screen->vrPanelState = 1;
    EXPECT_EQ(Click(name), 0);
    EXPECT_FALSE(Shown("countdown"));
    EXPECT_EQ(screen->vrPanelIndex, -1);
    EXPECT_EQ(screen->vrPanelState, 0);
    EXPECT_EQ(screen->Drain(), std::vector<int32_t>({23, 82}));
    cDialogBase* countdown = FindDialog("countdown");
    root->RemoveChild(countdown);
    delete countdown;
  }
}

TEST_F(ControlMessagesTest, SomeControlsOnlyMessageTheMenu) {
  for (const char* name : {"button_yes_copy", "switch_playfieldwindow", "switch_backglasswindow",
                           "switch_secondaryDisplay"}) {
    EXPECT_EQ(Click(name), 0);
  }
  EXPECT_EQ(menuLog, std::vector<std::string>({"menu.msg:lights_copy", "menu.msg:resolution_switch",
                                               "menu.msg:backglass_resolution_switch", "menu.msg:secondaryDisplay"}));
  EXPECT_TRUE(screen->Drain().empty());
}

TEST_F(ControlMessagesTest, OnlyNamesNoGroupTakesAreLogged) {
  {
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(Click("no_such_control"), 0);
    const std::string text = log.Take();
    EXPECT_EQ(LogCapture::Count(text, "UNKNOWN no_such_control"), 1u) << text;
  }
  for (const char* name : {"balltype_button", "balltype_popup_icon_button", "leaderboards_player_name_3"}) {
    SCOPED_TRACE(name);
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(Click(name), 0);
    EXPECT_EQ(log.Take().find("UNKNOWN"), std::string::npos);
  }
  EXPECT_TRUE(screen->Drain().empty());
  EXPECT_TRUE(menuLog.empty());
}

TEST_F(ControlMessagesTest, PlayInAPlainGameOnlyRefreshesTheModeBars) {
  // No achievement of any mode is known: every bar shows 0, no label.
  auto* bar = Add<cDialogProgressBar>("progressbar_ingame_survivor");
  bar->SetValue(0.5f);
  bar->SetLabel("COMPLETED");
  screen->hudCounters = {3, 1, 4, 1};
  EXPECT_EQ(Click("ingame_button_play"), 0);
  EXPECT_EQ(bar->GetValue(), 0.0f);
  EXPECT_TRUE(bar->GetLabel2()->GetText().empty());
  EXPECT_EQ(screen->hudCounters, (decltype(screen->hudCounters){0, 0, 0, 0}));
  EXPECT_TRUE(screen->kindMessages.empty());
  EXPECT_TRUE(screen->Drain().empty());
}

TEST_F(ControlMessagesTest, PlayInANetworkTournamentStartsBothInOrder) {
  Add("ingame_menu");
  Add("ingame", false);
  screen->networkMode = 1;
  screen->tournamentMode = 1;
  EXPECT_EQ(Click("ingame_button_play"), 0);
  const std::vector<std::string> starts(screen->kindMessages.begin(), screen->kindMessages.end());
  EXPECT_EQ(starts, std::vector<std::string>({"startNetworkGame", "startTournementGame"}));
  EXPECT_FALSE(Shown("ingame_menu"));
  EXPECT_TRUE(Shown("ingame"));
  screen->networkMode = 0;
  screen->tournamentMode = 0;
}

TEST_F(ControlMessagesTest, PlayFromTheMenuStartsAPlainGameOrTheKindsGame) {
  EXPECT_EQ(Click("menu_ingame_play_save"), 0);
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>({9, 82}));
  EXPECT_TRUE(screen->kindMessages.empty());

  screen->storyMode = 1;
  EXPECT_EQ(Click("menu_ingame_play_save"), 0);
  EXPECT_EQ(screen->kindMessages, std::vector<std::string>({"startStoryGame"}));
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>({82})) << "code 82 last in every case";
  screen->storyMode = 0;
}

}  // namespace

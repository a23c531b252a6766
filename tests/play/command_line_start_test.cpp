// The direct start from the command line, driven against a small in-game
// menu whose controls record what was pressed or ticked.
#include "play/internal/command_line_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/dialog.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"

using namespace zqv;

namespace {

using Start = cCommandLineStart;

const char* const kBoxes[] = {"gamemod_classic",   "game_mode_01",     "game_mode_02",       "game_mode_03",
                              "gamemod_90sec",     "gamemod_target",   "gamemod_lamphunter", "gamemod_checkpoint",
                              "gamemod_timetrial", "gamemod_survivor", "player_01",          "player_02",
                              "player_03",         "player_04"};

struct CommandLineStartTest : testing::Test {
  cDialog* root = nullptr;
  cDialog* menu = nullptr;
  cDialog* playMenu = nullptr;
  std::vector<std::string> actions;  // presses and ticks, in order
  bool playOpensMenu = true;

  void SetUp() override {
    root = new cDialog("root");
    TopLevelDialogs().push_back(root);
    menu = Add<cDialog>(root, "ingame_menu");
    auto* play = Add<cDialogButton>(menu, "ingame_button_play");
    play->messageHook = [this](cDialogBase* control, int32_t kind) {
      Record(control, kind);
      if (playOpensMenu) playMenu->SetVisible(true, true);
    };
    playMenu = Add<cDialog>(root, "ingame_play_menu");
    playMenu->SetVisible(false, true);
    for (const char* name : kBoxes) Add<cDialogCheckbox>(playMenu, name);
    Add<cDialogButton>(playMenu, "menu_ingame_play_save");
  }
  void TearDown() override {
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    DialogEventQueue().clear();
    DialogMessageQueue().clear();
  }
  template <class T>
  T* Add(cDialogBase* parent, const char* name) {
    T* control = new T(name);
    parent->AddChild(control, true);
    control->messageHook = [this](cDialogBase* c, int32_t kind) { Record(c, kind); };
    control->flushHook = [this] { actions.push_back("release"); };
    return control;
  }
  void Record(cDialogBase* control, int32_t kind) {
    if (kind == 1) actions.push_back(control->GetName());
  }
  // The presses and ticks without the releases that follow each of them.
  std::vector<std::string> Pressed() const {
    std::vector<std::string> out;
    for (const std::string& action : actions) {
      if (action != "release") out.push_back(action);
    }
    return out;
  }
  static void Switches(cXKernel& kernel, const char* mode, const char* players) {
    for (const char* text : {"-skipmenu", "demo", "-skipmenu_gamemode", mode, "-skipmenu_player", players}) {
      kernel.AddArgument(text);
    }
  }
  void Run(Start& state, const cXKernel& kernel, int frames, float dt) {
    for (int i = 0; i < frames; ++i) state.Run(kernel, dt);
  }
};

TEST_F(CommandLineStartTest, SwitchValuesChooseTheControlsPressedInOrder) {
  struct Case {
    const char* mode;
    const char* players;
    std::vector<std::string> pressed;
  };
  const Case cases[] = {
      {"survivor", "3", {"ingame_button_play", "gamemod_survivor", "menu_ingame_play_save"}},
      {"classic_simulation",
       "2",
       {"ingame_button_play", "gamemod_classic", "game_mode_02", "player_02", "menu_ingame_play_save"}},
      {"classic_user",
       "4",
       {"ingame_button_play", "gamemod_classic", "game_mode_03", "player_04", "menu_ingame_play_save"}},
      {"challenge", "1", {"ingame_button_play", "gamemod_timetrial", "menu_ingame_play_save"}},
      {"survivor", "5", {}},
      {"survivor", "", {}},
      {"Survivor", "1", {}},
      {"classic_arcade", "12", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " / " + c.players);
    cXKernel kernel;
    Switches(kernel, c.mode, c.players);
    Start state;
    Run(state, kernel, 10, 0.25f);
    EXPECT_EQ(Pressed(), c.pressed);
    EXPECT_EQ(state.Stage(), c.pressed.empty() ? 0 : -1);
    if (!c.pressed.empty()) {
      // Each action is followed by its release.
      EXPECT_EQ(actions.size(), 2 * c.pressed.size());
      EXPECT_EQ(actions.back(), "release");
    }
    // A fresh menu for the next case.
    TearDown();
    actions.clear();
    SetUp();
  }
}

TEST_F(CommandLineStartTest, WithoutTheMenuSwitchNothingHappens) {
  cXKernel kernel;
  for (const char* text : {"-skipmenu_gamemode", "survivor", "-skipmenu_player", "1"}) kernel.AddArgument(text);
  Start state;
  Run(state, kernel, 10, 0.25f);
  EXPECT_TRUE(actions.empty());
}

TEST_F(CommandLineStartTest, StepsAreAtLeastAFifthOfASecondApartAndOnePerFrame) {
  cXKernel kernel;
  Switches(kernel, "survivor", "3");
  Start state;
  state.Run(kernel, 0.15f);
  EXPECT_TRUE(Pressed().empty());
  state.Run(kernel, 0.15f);
  EXPECT_EQ(Pressed(), std::vector<std::string>{"ingame_button_play"});
  state.Run(kernel, 0.15f);
  EXPECT_EQ(Pressed().size(), 1u) << "the timer starts again after every action";

  actions.clear();
  // Long frames: exactly one step each.
  state.Run(kernel, 1.0f);
  EXPECT_EQ(Pressed(), std::vector<std::string>{"gamemod_survivor"});
  state.Run(kernel, 1.0f);
  EXPECT_EQ(Pressed(), (std::vector<std::string>{"gamemod_survivor", "menu_ingame_play_save"}));
  EXPECT_EQ(state.Stage(), -1);

  // Done for good, even with the menu still open.
  actions.clear();
  Run(state, kernel, 5, 1.0f);
  EXPECT_TRUE(actions.empty());
}

TEST_F(CommandLineStartTest, WaitsWhileEitherMenuIsHidden) {
  cXKernel kernel;
  Switches(kernel, "classic_arcade", "1");
  Start state;
  menu->SetVisible(false, true);
  Run(state, kernel, 5, 0.25f);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(state.Timer(), 0.0f) << "no time passes while the in-game menu is hidden";

  menu->SetVisible(true, true);
  playOpensMenu = false;
  Run(state, kernel, 5, 0.25f);
  EXPECT_EQ(Pressed(), std::vector<std::string>{"ingame_button_play"});
  EXPECT_EQ(state.Stage(), 1);

  playMenu->SetVisible(true, true);
  Run(state, kernel, 1, 0.0f);  // the time waited counts at once
  ASSERT_EQ(Pressed().size(), 2u);
  EXPECT_EQ(Pressed().back(), "gamemod_classic");
}

TEST_F(CommandLineStartTest, ControlsThatCannotBePressedAreSkipped) {
  cXKernel kernel;
  Switches(kernel, "classic_simulation", "2");
  // Gone, disabled, hidden: none of them holds the start back.
  cDialogBase* classic = FindDialog("gamemod_classic");
  playMenu->RemoveChild(classic);
  delete classic;
  FindDialog("game_mode_02")->SetDisabled(true);
  FindDialog("player_02")->SetVisible(false, true);
  Start state;
  Run(state, kernel, 10, 0.25f);
  EXPECT_EQ(Pressed(), (std::vector<std::string>{"ingame_button_play", "menu_ingame_play_save"}));
  EXPECT_EQ(state.Stage(), -1);
}

TEST_F(CommandLineStartTest, AMissingStartButtonStillEndsTheStart) {
  cXKernel kernel;
  Switches(kernel, "survivor", "1");
  cDialogBase* save = FindDialog("menu_ingame_play_save");
  playMenu->RemoveChild(save);
  delete save;
  playMenu->SetVisible(true, true);
  Start state;
  Run(state, kernel, 10, 0.25f);
  EXPECT_EQ(Pressed(), (std::vector<std::string>{"ingame_button_play", "gamemod_survivor"}));
  EXPECT_EQ(state.Stage(), -1);
}

}  // namespace

// The in-game UI refresher on a screen whose table has no script: new
// games, the menu's pause, the options the table takes as actions, the
// bindings' defaults, the volumes, the post effects and the player's keys
// and buttons.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/effect_chain.h"
#include "effects/post_effects.h"
#include "fs/mem_file.h"
#include "game_screen_fixture.h"
#include "kernel/controll.h"
#include "kernel/text_util.h"
#include "platform/store_client.h"
#include "play/internal/game_modes.h"
#include "play/internal/room_options.h"
#include "play/internal/vr_menu_panel.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "support/held_keys.h"
#include "support/load_on_worker.h"
#include "support/wav_bytes.h"
#include "ui/builtins/dialog_expression.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_script.h"
#include "ui/input/dialog_navigation.h"

using namespace zqv;
using namespace zqv::testsupport;

namespace {

struct UiRefresher : GameScreenFixture {
  void SetUp() override {
    GameScreenFixture::SetUp();
    RegisterDialogExpressionBuiltins();
    screen->refresherRuns = true;
  }
  void TearDown() override { GameScreenFixture::TearDown(); }
  cRivovidTable& Table() { return *screen->table; }
  int32_t Slot(int32_t code) { return screen->table->keys.actionSlots[code].get(); }
  // Without a script action 9 with 0 only marks the game started.
  void StartGame() { Table().onAction(9, 0); }
  static void AddScript(cDialogBase* control, const char* event, const std::string& text) {
    std::vector<std::string> lines = SplitScriptLines(PrepareScriptText(text));
    auto* script = new cDialogScript();
    ParseDialogScript(lines, 0, lines.size(), script, control, DIALOG_SCRIPT_TOP);
    control->AddEvent(event, script);
  }
  static std::string Label(cDialogText* text) { return WideToUtf8(text->GetDisplayText()); }
};

TEST_F(UiRefresher, ANewGameSetsTheGameVariablesAndStartsAPlainGame) {
  Var("options_gamemod")->SetInt(0);
  Var("options_gamemod_2")->SetInt(5);
  Var("players_bar_radio")->SetFloat(2.0f);
  Var("current_time")->SetFloat(12.5f);
  screen->RefreshUI(9);

  EXPECT_EQ(Var("options_gamemod_2")->GetInt(), 0);
  EXPECT_EQ(screen->tail, std::vector<std::string>{"check_stat"});
  EXPECT_EQ(Var("stat_added")->GetInt(), 0) << "the last game counted, then cleared";
  EXPECT_EQ(Var("current_time")->GetFloat(), 0.0f);
  EXPECT_EQ(Var("LEADERBOARD_TYPE_UPLOAD")->GetString(), screen->GetLeaderboardDisplayName(0));
  EXPECT_EQ(Var("playerNumber")->GetInt(), 2);
  EXPECT_EQ(Table().getInfo(9), 1) << "stopped with 1, started with 0";
  EXPECT_EQ(Slot(9), 2);
  EXPECT_EQ(Table().getInfo(50), 0);
  EXPECT_EQ(Slot(50), 2);
  EXPECT_EQ(Table().getInfo(54), 0) << "no mission";
}

TEST_F(UiRefresher, PlayFromTheInGameMenuStartsAGameOnTheNextDrain) {
  screen->OnMessage("DIALOG 4 panel menu_ingame_play_save 1");
  EXPECT_EQ(Table().getInfo(9), 0) << "queued, not run";
  screen->Drain();
  EXPECT_EQ(Table().getInfo(9), 1);
  EXPECT_EQ(Table().getInfo(50), 0);
}

TEST_F(UiRefresher, AMissionModeWithMissionsStartsItsFirstMissionOnTheLoadedTable) {
  Table().content.gameModeMissions[1] = {4, 7};
  Table().content.gameModeMissions[0] = {2};
  Table().content.gameModeMissions[10] = {3};
  struct sCase {
    int32_t mode;
    int32_t mission;  // 0: a plain game
  };
  for (const sCase& c : {sCase{1, 4}, sCase{10, 3}, sCase{2, 0}, sCase{0, 0}}) {
    Table().onAction(54, 0);
    Table().onAction(9, 1);
    screen->ClearUIRefreshQueue();
    Var("nextTableName")->SetString("");
    Var("options_gamemod")->SetInt(c.mode);
    screen->RefreshUI(9);
    EXPECT_EQ(Table().getInfo(54), c.mission) << c.mode;
    EXPECT_EQ(Table().getInfo(9), 1) << c.mode;
    EXPECT_EQ(Table().getInfo(50), 0) << c.mode;
    EXPECT_EQ(Var("nextTableName")->GetString(), c.mission != 0 ? "t1" : "") << c.mode;
    EXPECT_EQ(screen->GetUIRefreshCount(), c.mission != 0 ? 1u : 0u) << "the mission queues 127; mode " << c.mode;
  }
}

TEST_F(UiRefresher, ANewGameOnAWorkerDoesItsDialogStepsOnTheMainThread) {
  Table().content.gameModeMissions[1] = {4};
  Var("options_gamemod")->SetInt(1);
  auto* info = Add<cDialogText>("mission_info");
  XThreadTask::IsMainThread();  // this thread is the main one
  std::atomic<bool> done{false};
  std::thread worker([&] {
    screen->RefreshUI(9);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done) << "it waits for the main thread";
  EXPECT_TRUE(screen->tail.empty());
  while (!done) {
    XThreadTask::RunQueued(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_EQ(screen->tail, std::vector<std::string>{"check_stat"});
  EXPECT_EQ(info->GetTextID(), "t1.mission04.info");
  EXPECT_EQ(Table().getInfo(54), 4);
}

TEST_F(UiRefresher, TheMenuPausesARunningGameAndResumesItWhenClosed) {
  kernel->m_clock->ResetCountdown(3, 4.0f);
  StartGame();
  screen->RefreshUI(25);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, -2);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelItem, 0);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelState, 1);
  EXPECT_EQ(screen->menuOpen, 1);
  EXPECT_EQ(kernel->m_clock->GetCountdownState(3), 3);
  EXPECT_EQ(kernel->m_clock->GetCountdownValue(3), 0.0f);
  EXPECT_EQ(kernel->m_clock->GetCountdownLength(3), 5.0f);
  EXPECT_EQ(kernel->m_clock->GetCountdownUserData(3), 0) << "counting up";
  EXPECT_EQ(Table().getInfo(50), 1);
  EXPECT_EQ(screen->Drain(), (std::vector<int32_t>{30, 35, 82}));

  screen->RefreshUI(26);
  EXPECT_EQ(screen->menuOpen, 0);
  EXPECT_EQ(Table().getInfo(50), 0);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, -1);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelItem, 0);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelState, 0);

  screen->GetModes().networkMode = 1;
  screen->RefreshUI(25);
  EXPECT_EQ(screen->menuOpen, 1);
  EXPECT_EQ(Table().getInfo(50), 0) << "a network game never pauses";
  screen->GetModes().networkMode = 0;
  screen->RefreshUI(26);

  Table().onAction(9, 1);
  screen->RefreshUI(25);
  EXPECT_EQ(Table().getInfo(50), 0) << "no game, nothing to pause";
}

TEST_F(UiRefresher, TheOptionsOpenFromTheGameOnlyOverARunningGameWithoutResults) {
  auto* options = Add<cDialogButton>("menu_ingame_options");
  AddScript(options, "onClickUp", "setControl('options_page','visible',1)");
  Add("options_page", false);
  Add("ingame");
  cDialog* results = Add("result_menu", true);

  screen->RefreshUI(79);
  EXPECT_FALSE(Shown("options_page")) << "no game";
  StartGame();
  screen->RefreshUI(79);
  EXPECT_FALSE(Shown("options_page")) << "the results show";
  EXPECT_EQ(screen->menuOpen, 0);

  results->SetVisible(false, false);
  screen->RefreshUI(79);
  EXPECT_TRUE(Shown("options_page"));
  EXPECT_EQ(screen->menuOpen, 1) << "then the menu's code at once";
  EXPECT_EQ(Table().getInfo(50), 1);
}

TEST_F(UiRefresher, TheBackgroundRainAndRumbleOptionsBecomeTableActions) {
  Var("options_background")->SetInt(3);
  Var("rain_enabled")->SetInt(1);
  Var("options_switch_rain")->SetInt(2);
  screen->RefreshUI(82);
  EXPECT_EQ(Table().getInfo(75), 3);
  EXPECT_EQ(Table().settings.rainMode, 1);
  EXPECT_EQ(Table().settings.rainLevel, 2);
  Var("cabinet_mode")->SetInt(1);
  screen->RefreshUI(82);
  EXPECT_EQ(Table().getInfo(75), 0) << "no background in cabinet mode";

  struct sCase {
    int32_t pad, store, mode;
  };
  for (const sCase& c : {sCase{0, 0, 0}, sCase{1, 0, 1}, sCase{0, 1, 2}, sCase{1, 1, 3}}) {
    Var("options_rumble_mode")->SetInt(c.pad);
    Var("options_steamapi_rumble_mode")->SetInt(c.store);
    screen->RefreshUI(127);
    EXPECT_EQ(Table().getInfo(53), c.mode) << c.pad << " " << c.store;
  }
}

TEST_F(UiRefresher, CodesWithoutARefreshChangeNothing) {
  Var("options_gamemod")->SetInt(3);
  for (int32_t code : {12, 200, -1}) screen->RefreshUI(code);
  EXPECT_EQ(Table().getInfo(9), 0);
  EXPECT_FALSE(kernel->m_variableTable->Exists("options_gamemod_2"));
  EXPECT_EQ(screen->GetUIRefreshCount(), 0u);
  EXPECT_EQ(screen->menuOpen, 0);
}

TEST_F(UiRefresher, UnsetBindingsTakeTheirDefaultsAndTheLabelsAreRewritten) {
  Var("KEY_cnt_left_flipper")->SetInt(-2);
  Var("KEY_cnt_left_flipper_alt")->SetInt(-1);
  Var("KEY_cnt_plunger")->SetInt(65);
  Var("KEY_cnt_recenter")->SetInt(-2);
  Var("KEY_cnt_gamepad_left_flipper")->SetInt(-2);
  auto* flipper = Add<cDialogText>("cnt_left_flipper_info");
  auto* plunger = Add<cDialogText>("cnt_plunger_info");
  auto* padFlipper = Add<cDialogText>("cnt_gamepad_left_flipper_info");

  screen->RefreshUI(50);
  EXPECT_EQ(Var("KEY_cnt_left_flipper")->GetInt(), 340);
  EXPECT_EQ(Var("KEY_cnt_left_flipper_alt")->GetInt(), -1) << "unbound stays";
  EXPECT_EQ(Var("KEY_cnt_plunger")->GetInt(), 65) << "a key stays";
  EXPECT_EQ(Var("KEY_cnt_plunger_alt")->GetInt(), 264) << "never set";
  EXPECT_EQ(Var("KEY_cnt_right_flipper")->GetInt(), 344);
  EXPECT_EQ(Var("KEY_cnt_menu")->GetInt(), 256);
  EXPECT_EQ(Var("KEY_cnt_left_arcade")->GetInt(), 263);
  EXPECT_EQ(Var("KEY_cnt_recenter")->GetInt(), -1) << "no default of ours";
  EXPECT_EQ(Var("KEY_cnt_gamepad_left_flipper")->GetInt(), -2) << "the keyboard's code leaves the pad alone";
  EXPECT_EQ(Label(flipper), cKeyLabels::KeyLabelText(340) + "\n" + cKeyLabels::KeyLabelText(-1));
  EXPECT_EQ(Label(plunger), cKeyLabels::KeyLabelText(65) + "\n" + cKeyLabels::KeyLabelText(264));

  screen->RefreshUI(49);
  EXPECT_EQ(Var("KEY_cnt_gamepad_left_flipper")->GetInt(), 8);
  EXPECT_EQ(Var("KEY_cnt_gamepad_left_flipper_alt")->GetInt(), 10);
  EXPECT_EQ(Var("KEY_cnt_gamepad_menu")->GetInt(), 15);
  EXPECT_EQ(Var("KEY_cnt_gamepad_menu_alt")->GetInt(), 5);
  EXPECT_EQ(Var("KEY_cnt_gamepad_action1_arcade")->GetInt(), 10);
  EXPECT_EQ(Var("KEY_cnt_plunger")->GetInt(), 65);
  EXPECT_EQ(Label(padFlipper), cKeyLabels::GamepadLabelText(8) + "\n" + cKeyLabels::GamepadLabelText(10));
}

TEST_F(UiRefresher, ThePostEffectsFollowTheGraphicsOptions) {
  screen->glowEffects = new cEffectChain();
  cEffectChain& chain = *screen->glowEffects;
  chain.AddEffect("glow_step1", new cEffectGlow(0.5f));
  chain.AddEffect("glow_step2", new cEffectGlowBlur(0.5f));
  auto* add = static_cast<cEffectAdd*>(chain.AddEffect("glow_step3", new cEffectAdd()));
  chain.AddEffect("dof_step1", new cEffectBlur(0.5f));
  chain.AddEffect("dof_step2", new cEffectDOF());
  chain.AddEffect("camera", new cEffectShader("camera"));
  chain.AddEffect("motionblur", new cEffectMontionBlur());
  auto on = [&chain](const char* name) { return chain.FindEffect(name)->IsEnabled(); };

  screen->RefreshUI(96);
  for (const char* name :
       {"glow_step1", "glow_step2", "glow_step3", "dof_step1", "dof_step2", "camera", "motionblur"}) {
    EXPECT_FALSE(on(name)) << name << ": options never set";
  }
  Var("options_glow_opa")->SetFloat(0.6f);
  Var("options_switch_dof")->SetInt(1);
  Var("options_switch_noise")->SetFloat(0.3f);
  Var("options_mblur")->SetInt(1);
  screen->RefreshUI(96);
  for (const char* name :
       {"glow_step1", "glow_step2", "glow_step3", "dof_step1", "dof_step2", "camera", "motionblur"}) {
    EXPECT_TRUE(on(name)) << name;
  }
  EXPECT_FLOAT_EQ(add->m_strength, 0.6f);
  Var("options_switch_noise")->SetFloat(0.0f);
  Var("options_switch_chroma")->SetFloat(0.5f);
  Var("options_mblur")->SetInt(0);
  screen->RefreshUI(96);
  EXPECT_TRUE(on("camera")) << "chroma alone";
  EXPECT_FALSE(on("motionblur"));
}

TEST_F(UiRefresher, VolumesAfterALoadGoByTagTimesTheMaster) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  auto* sound = new cManSound();
  kernel->m_manSound = sound;
  screen->sound = sound;
  struct sSoundGone {
    cXKernel* kernel;
    c_pinballtable* screen;
    ~sSoundGone() {
      screen->sound = nullptr;
      delete kernel->m_manSound;
      kernel->m_manSound = nullptr;
      cFileMan_MemData::UnregisterAll();
    }
  } gone{kernel, screen};
  if (!sound->HasDevice()) GTEST_SKIP() << "no OpenAL device";
  cFileMan_MemData::RegisterCopy("quiet.wav", soundtest::SilenceWavString(800, 8000));
  for (const char* name : {"voice", "flip", "tablename", "song"})
    ASSERT_NE(sound->LoadSFX(name, "quiet").Get(), nullptr);
  sound->GetSFX("voice").Get()->SetTag("voice");
  sound->GetSFX("tablename").Get()->SetTag("tablename");
  sound->GetSFX("song").Get()->SetTag("music");
  sound->SetSourceVolume(-1, 0.0f);
  Var("options_volume_master")->SetFloat(0.5f);
  Var("options_volume_voice")->SetFloat(0.8f);
  Var("options_volume_tablename")->SetFloat(0.2f);
  Var("options_volume_music")->SetFloat(0.6f);
  Var("options_volume_sfx")->SetFloat(0.4f);
  Var("options_volume_padaudio")->SetInt(1);
  Var("options_volume_system")->SetInt(0);

  RunLoadOnWorker([this] { screen->RefreshUI(134); });
  for (int32_t source = 0; source < sound->GetEffectSourceCount(); ++source) {
    EXPECT_EQ(sound->GetSourceVolumeFactor(source), 1.0f) << source;
  }
  EXPECT_EQ(sound->GetSourceVolumeFactor(sound->GetMusicSourceIndex()), 0.0f) << "the music keeps its own";
  EXPECT_FLOAT_EQ(sound->GetSFX("voice").Get()->GetVolume(), 0.4f);
  EXPECT_TRUE(sound->GetSFX("voice").Get()->padAudio);
  EXPECT_FLOAT_EQ(sound->GetSFX("tablename").Get()->GetVolume(), 0.1f);
  EXPECT_FLOAT_EQ(sound->GetSFX("song").Get()->GetVolume(), 0.3f);
  EXPECT_FLOAT_EQ(sound->GetSFX("flip").Get()->GetVolume(), 0.2f);
  EXPECT_FALSE(sound->GetSFX("flip").Get()->padAudio);
  EXPECT_FLOAT_EQ(sound->GetMusic()->GetVolume(), 0.3f);
  EXPECT_TRUE(sound->IsPositional());

  Var("options_volume_system")->SetInt(1);
  screen->RefreshUI(134);
  EXPECT_FALSE(sound->IsPositional()) << "1 is flat sound";
}

// The player's bindings as the flipper hook reads them each call.
struct PlayerInput : UiRefresher {
  std::vector<int32_t> keys;
  cHeldKeys* source = nullptr;
  std::unique_ptr<cXControll> input;

  void SetUp() override {
    UiRefresher::SetUp();
    input = std::make_unique<cXControll>(kernel);
    auto held = std::make_unique<cHeldKeys>(&keys);
    source = held.get();
    input->SetInputSource(std::move(held));
    screen->input = input.get();
    Var("KEY_cnt_plunger")->SetInt(257);
    Var("KEY_cnt_left_flipper")->SetInt(340);
    Var("KEY_cnt_left_flipper_alt")->SetInt(341);
    Var("KEY_cnt_nudge_left")->SetInt(90);
    Var("KEY_cnt_gamepad_left_flipper")->SetInt(8);
    Var("KEY_cnt_gamepad_nudge_up")->SetInt(0);
  }
  void TearDown() override {
    screen->input = nullptr;
    input.reset();
    UiRefresher::TearDown();
  }
  // One call of the input code after the window's input was read; the
  // table's key pass runs after it as in a frame.
  void Call() {
    for (int32_t slot : {16, 18}) Table().keys.actionSlots[slot].set(0);
    input->Update(1.0 / 60.0);
    if (pad != nullptr) pad->published[buttonHeld.first] = buttonHeld.second;
    screen->RefreshUI(15);
  }
  sControllerProfile* pad = nullptr;
  std::pair<int32_t, int32_t> buttonHeld{0, 8};
};

TEST_F(PlayerInput, AHeldKeySendsItsActionEveryCallAndNoneAfterRelease) {
  keys = {257};
  for (int32_t call = 0; call < 3; ++call) {
    Call();
    EXPECT_EQ(Slot(0), 2) << "call " << call;
    Table().onFlipperKey();
    EXPECT_EQ(Slot(0), 1);
  }
  keys.clear();
  Call();
  EXPECT_EQ(Slot(0), 1) << "nothing sent";
  Table().onFlipperKey();
  EXPECT_EQ(Slot(0), 0);

  keys = {341};
  Call();
  EXPECT_EQ(Slot(1), 2) << "the second key";
  EXPECT_EQ(Slot(2), 0);
}

TEST_F(PlayerInput, ANudgeActsOnlyOnTheCallItsKeyGoesDown) {
  keys = {90};
  Call();
  EXPECT_EQ(Slot(18), 2);
  Call();
  EXPECT_EQ(Slot(18), 0) << "still held";
  keys.clear();
  Call();
  keys = {90};
  Call();
  EXPECT_EQ(Slot(18), 2) << "pressed again";
}

TEST_F(PlayerInput, KeyboardAndGamepadBindingsAreReadApart) {
  source->pads = 1;
  input->Update(1.0 / 60.0);
  ASSERT_FALSE(input->GetConnectedProfiles().empty());
  pad = input->GetConnectedProfiles().front();
  pad->deviceKind = CONTROLLER_JOYSTICK;

  keys = {8};  // the pad's flipper button number, on the keyboard
  Call();
  EXPECT_EQ(Slot(1), 0);

  keys.clear();
  buttonHeld = {8, 1};
  Call();
  EXPECT_EQ(Slot(1), 2) << "the pad's button";
  Table().onFlipperKey();

  buttonHeld = {0, 3};
  Call();
  EXPECT_EQ(Slot(16), 2) << "the pad's nudge going down";
  EXPECT_EQ(Slot(18), 0);
  buttonHeld = {0, 1};
  Call();
  EXPECT_EQ(Slot(16), 0) << "held";
}

TEST_F(PlayerInput, TheMenuKeyPausesARunningGameElsePressesThePagesBackButton) {
  Var("KEY_cnt_menu")->SetInt(256);
  Add("ingame");
  auto* back = Add<cDialogButton>("page_back");
  int presses = 0;
  back->messageHook = [&presses](cDialogBase*, int32_t kind) { presses += kind == 1 ? 1 : 0; };
  Var("MENU_BACK_BUTTON")->SetString("page_back");
  auto menuKey = [this] {
    input->Update(1.0 / 60.0);
    screen->RefreshUI(24);
  };

  StartGame();
  keys = {256};
  menuKey();
  EXPECT_EQ(screen->menuOpen, 1) << "as the options' code";
  EXPECT_EQ(Table().getInfo(50), 1);
  EXPECT_EQ(presses, 0);
  menuKey();
  EXPECT_EQ(presses, 0) << "held";

  keys.clear();
  menuKey();
  keys = {256};
  menuKey();
  EXPECT_EQ(presses, 1) << "paused: the open page's back button";

  cDialog* bindingPage = Add("ingame_leaderboards_keyboard_set");
  keys.clear();
  menuKey();
  keys = {256};
  menuKey();
  EXPECT_EQ(presses, 1) << "the binding page takes the key";
  bindingPage->SetVisible(false, false);

  back->SetDisabled(true);
  keys.clear();
  menuKey();
  keys = {256};
  menuKey();
  EXPECT_EQ(presses, 1) << "a disabled back button";
}

// A minigame running on the cabinet's TV takes the keys: the table's panel
// and pause button stand aside, nothing of the table keeps the key focus (so
// Return and the arrows do nothing there), and the menu key presses the
// minigame's pause button, whose page freezes the minigame.
TEST_F(PlayerInput, MinigamePlayHandsTheKeysToTheMinigameAndTheMenuKeyPausesIt) {
  Var("KEY_cnt_menu")->SetInt(256);
  Add("ingame");
  cDialog* panel = Add("ingame_menu");
  auto* options = playtest::AddTestControl<cDialogButton>(panel, "ingame_button_settings");
  options->selectKey.SetSelectable(true);
  Add("win_ingame_options");
  cDialog* bar = Add("minigame_bottom_menu", false);
  auto* pause = playtest::AddTestControl<cDialogButton>(bar, "ingame_minigame_options");
  int pauses = 0;
  pause->messageHook = [&pauses](cDialogBase*, int32_t kind) { pauses += kind == 1 ? 1 : 0; };
  SetKeyFocus(options);
  Var("MENU_BACK_BUTTON")->SetString("ingame_button_exit");
  screen->GetModes().minigameMode = 1;

  screen->RefreshUI(16);
  EXPECT_FALSE(Shown("ingame_menu")) << "the table's panel";
  EXPECT_FALSE(Shown("win_ingame_options")) << "the table's pause button";
  EXPECT_TRUE(Shown("minigame_bottom_menu"));
  EXPECT_EQ(KeyFocusOwner(), nullptr) << "Return presses nothing of the table";
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "ingame_minigame_options");

  keys = {256};
  input->Update(1.0 / 60.0);
  screen->RefreshUI(24);
  EXPECT_EQ(pauses, 1) << "the menu key pauses the minigame";
  SetKeyFocus(nullptr);
}

// One store controller whose current action set is "InGameControls" and
// whose actions are down while named in `down`.
class HeldStoreActions final : public platform::store::ControllerApi {
 public:
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void RunFrame() override {}
  int32_t GetConnectedControllers(uint64_t* handles) override {
    for (int32_t i = 0; i < kMaxControllers; ++i) handles[i] = i == 0 ? 7 : 0;
    return 1;
  }
  uint64_t GetActionSetHandle(const char* name) override { return Handle(name); }
  uint64_t GetDigitalActionHandle(const char* name) override { return Handle(name); }
  uint64_t GetAnalogActionHandle(const char* name) override { return Handle(name); }
  uint64_t GetCurrentActionSet(uint64_t) override { return Handle("InGameControls"); }
  void ActivateActionSet(uint64_t, uint64_t) override {}
  bool GetDigitalActionData(uint64_t, uint64_t action) override {
    for (const std::string& name : down) {
      if (Handle(name.c_str()) == action) return true;
    }
    return false;
  }
  AnalogData GetAnalogActionData(uint64_t, uint64_t) override { return {}; }
  void TriggerVibration(uint64_t, uint16_t, uint16_t) override {}

  std::vector<std::string> down;

 private:
  uint64_t Handle(const char* name) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i + 1;
    }
    names.push_back(name);
    return names.size();
  }
  std::vector<std::string> names;
};

TEST_F(PlayerInput, AHeldStoreActionSendsItsTableAction) {
  HeldStoreActions store;
  platform::store::SetController(&store);
  input->SetStoreInputActive(true);
  input->AddActionSet("InGameControls");
  for (const char* action : {"ingame_left_flipper", "ingame_right_flipper", "ingame_plunge"}) {
    input->GetActionSet("InGameControls")->AddDigitalAction(action);
  }
  store.down = {"ingame_right_flipper"};
  Call();
  Call();
  EXPECT_EQ(Slot(2), 2) << "held";
  EXPECT_EQ(Slot(1), 0);
  EXPECT_EQ(Slot(0), 0);
  store.down.clear();
  Table().onFlipperKey();
  Call();
  EXPECT_EQ(Slot(2), 1) << "nothing sent after the release";
  input->SetStoreInputActive(false);
  platform::store::SetController(nullptr);
}
}  // namespace

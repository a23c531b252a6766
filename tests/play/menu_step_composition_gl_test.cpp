// The play screen's logic phase (the table view beside the open menu panel,
// the board buttons without records) and its composition (the scene through
// the post-effect chain to the screen, the projection and focus moved with
// the menu, the chain made once per table), Mesa under Xvfb.
#include <cmath>
#include <memory>
#include <string>

#include "dialog_test_support.h"
#include "draw2d/draw2d_gl_support.h"
#include "effects/effect_chain.h"
#include "effects/post_effects.h"
#include "gfx/camera_manager.h"
#include "gfx/render_target.h"
#include "gfx/vr_device.h"
#include "kernel/controll.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "model/object_manager.h"
#include "online/leaderboard_store.h"
#include "platform/store_hooks.h"
#include "play/internal/composition.h"
#include "play/internal/game_modes.h"
#include "play/internal/menu_step.h"
#include "play/internal/room_camera.h"
#include "play/internal/vr_menu_panel.h"
#include "play/pinball_table.h"
#include "support/held_keys.h"
#include "support/recording_screen.h"
#include "support/store_fixture.h"
#include "table/table.h"
#include "table/table_camera.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_navigation.h"

using namespace zqv;

namespace {

// The scene is one known colour; code 96 switches the option-driven
// effects off as the refresher does with every option off.
class ComposedScreen : public c_pinballtable {
 public:
  ComposedScreen() : c_pinballtable("game") {}
  void RefreshUI(int32_t code) override {
    codes.push_back(code);
    if (code == 96) {
      ++chainsBuilt;
      for (const char* name :
           {"glow_step1", "glow_step2", "glow_step3", "dof_step1", "dof_step2", "camera", "motionblur"}) {
        if (cEffectBase* effect = glowEffects->FindEffect(name)) effect->SetEnabled(false);
      }
    }
  }
  void RenderTableScene() override { device->Clear(0x1 | 0x2, 0.0f, 1.0f, 0.0f, 1.0f); }
  int chainsBuilt = 0;
  std::vector<int32_t> codes;
};

TEST(CaptureQuality, RescaleAndSamplesFollowTheirTables) {
  const struct {
    float rescale;
    float scale;
  } scales[] = {{0.0f, 0.3f}, {4.9f, 0.5f}, {14.7f, 1.0f}, {-3.0f, 0.3f}, {40.0f, 1.0f}};
  for (const auto& row : scales)
    EXPECT_FLOAT_EQ(cScreenComposition::CaptureScale(row.rescale), row.scale) << row.rescale;
  const struct {
    int32_t msaa;
    int32_t samples;
  } samples[] = {{0, 0}, {1, 2}, {3, 8}, {5, 32}, {9, 32}, {-1, 0}};
  for (const auto& row : samples) EXPECT_EQ(c_pinballtable::CaptureSamples(row.msaa), row.samples) << row.msaa;
}

TEST(BoardStanding, PerCentFromACeilingOrDashesWithoutARecord) {
  EXPECT_EQ(cInGameMenuStep::BoardStanding(3, 200), "2");
  EXPECT_EQ(cInGameMenuStep::BoardStanding(1, 3), "34");
  EXPECT_EQ(cInGameMenuStep::BoardStanding(0, 200), "--");
  EXPECT_EQ(cInGameMenuStep::BoardStanding(5, 0), "--");
}

struct MenuAndComposition : test2d::Draw2DGL {
  std::unique_ptr<ComposedScreen> screen;
  cDialog* root = nullptr;
  cHeldKeys* source = nullptr;
  std::vector<int32_t> keys;  // held on the keyboard

  void SetUp() override {
    Draw2DGL::SetUp();
    GetMainThread();
    kernel->m_manObject = new cManObject();
    kernel->m_controll = new cXControll(kernel);
    auto held = std::make_unique<cHeldKeys>(&keys);
    source = held.get();
    kernel->m_controll->SetInputSource(std::move(held));
    kernel->m_clock->SetFrameTime(1.0 / 60.0);
  }
  void TearDown() override {
    if (screen != nullptr) screen->Exit();
    screen.reset();
    XThreadTask::RunQueued(true);
    DialogEffects().Update(10.0f);  // no fade outlives its control
    SetKeyFocus(nullptr);
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    DialogEventQueue().clear();
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    Draw2DGL::TearDown();
  }
  bool Make() {
    if (!Start()) return false;
    AddContentShaders({"standard"});
    screen = std::make_unique<ComposedScreen>();
    root = new cDialog("ingame_root");
    TopLevelDialogs().push_back(root);
    return true;
  }
  // A side panel covering [left, right] of the screen.
  cDialog* Panel(const char* name, float left, float right) {
    auto* panel = new cDialog(name);
    panel->SetDimension(left, 0.0f, right, 1.0f);  // as laid out: set before it has a parent
    root->AddChild(panel, true);
    panel->SetVisible(true, false);
    return panel;
  }
  cVariable* Var(const char* name) { return kernel->m_variableTable->Get(name); }
  template <class T = cDialog>
  T* Add(const char* name) {
    return playtest::AddTestControl<T>(root, name);
  }
  static bool Queued(cDialogBase* control, const std::string& event) {
    for (const auto& queued : DialogEventQueue()) {
      if (queued.second == control && queued.first == event) return true;
    }
    return false;
  }
  // One logic phase after an input update.
  void Step() {
    kernel->m_clock->Update();  // a countdown's change marker lasts one frame
    kernel->m_controll->Update(0.0);
    screen->UpdateInGameMenu(1.0f / 60.0f);
  }
};

#define MAKE_COMPOSED() \
  if (!Make()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(MenuAndComposition, TheViewJumpsToTheOpenedPanelAndGlidesBetweenPanels) {
  MAKE_COMPOSED();
  const float dt = 1.0f / 60.0f;
  screen->UpdateInGameMenu(dt);
  EXPECT_EQ(screen->menuOffset[0], 0.0f) << "no side panel: centred";
  EXPECT_EQ(screen->menuOffset[1], 0.0f);

  cDialog* left = Panel("ingame_suboptions_left", 0.5f, 1.0f);  // centre x 0.75: offset 0.5
  screen->menuOpen = 1;
  screen->UpdateInGameMenu(dt);
  EXPECT_FLOAT_EQ(screen->menuOffset[0], 0.5f) << "opening jumps";

  left->SetVisible(false, false);
  Panel("ingame_menu_right", 0.0f, 0.5f);  // offset -0.5
  screen->UpdateInGameMenu(dt);
  const float expected = 0.5f + (-0.5f - 0.5f) * (dt * 10.0f);
  EXPECT_NEAR(screen->menuOffset[0], expected, 1e-5f) << "open: glides by frame time x 10";

  screen->menuOpen = 0;
  screen->UpdateInGameMenu(dt);
  EXPECT_FLOAT_EQ(screen->menuOffset[0], -0.5f) << "closed: follows the panel at once";
}

TEST_F(MenuAndComposition, WithoutRecordsEveryBoardShowsDashes) {
  MAKE_COMPOSED();
  auto* button = new cDialogButton("ingame_button_leaderboards");
  root->AddChild(button, true);
  auto* box = new cDialogCheckbox("leaderboards_type_show_03");
  root->AddChild(box, true);
  Var("MENU_BACK_BUTTON")->SetString("ingame_button_exit");
  Var("LEADERBOARD_TYPE_ID_SAVE")->SetInt(3);
  screen->UpdateInGameMenu(1.0f / 60.0f);
  ASSERT_NE(button->GetLabel(), nullptr);
  EXPECT_EQ(WideToUtf8(button->GetLabel()->GetText()), "LEADERBOARDS\n(TOP --%)");
  ASSERT_NE(box->GetLabel(), nullptr);
  const std::string label = WideToUtf8(box->GetLabel()->GetText());
  EXPECT_NE(label.find("\n(TOP --%)"), std::string::npos) << label;
}

// Rank 3 of 200 on the store's board, learnt by the local store's check,
// reaches the saved board's button and the board's check box.
TEST_F(MenuAndComposition, ACheckedRankShowsItsStandingOnTheBoardButtons) {
  MAKE_COMPOSED();
  StoreFolder store;
  const std::string board = screen->GetLeaderboardDisplayName(5);
  for (uint64_t user = 1; user <= 199; ++user) {
    const int32_t score = user <= 2 ? 100000 - static_cast<int32_t>(user) : static_cast<int32_t>(user);
    platform::store::SeedLeaderboardEntry(board.c_str(), 7000 + user, score, {0, 0});
  }
  platform::store::SeedLeaderboardEntry(board.c_str(), StoreFolder::kUser, 50000, {0, 0});
  cLeaderboardStore* boards = GetLocalLeaderboards();
  boards->MarkForCheck(board);
  for (int i = 0; i < 4 && (boards->GetEntry(board).flags & LEADERBOARD_ENTRY_SYNCED) == 0; ++i) {
    boards->Sync();
    StoreFolder::Pump(2);
  }
  ASSERT_EQ(boards->GetEntry(board).rank, 3);
  ASSERT_EQ(boards->GetEntry(board).total, 200);

  auto* button = Add<cDialogButton>("ingame_button_leaderboards");
  auto* box = Add<cDialogCheckbox>("leaderboards_type_show_05");
  Var("MENU_BACK_BUTTON")->SetString("ingame_button_exit");
  Var("LEADERBOARD_TYPE_ID_SAVE")->SetInt(5);
  screen->UpdateInGameMenu(1.0f / 60.0f);
  ASSERT_NE(button->GetLabel(), nullptr);
  EXPECT_EQ(WideToUtf8(button->GetLabel()->GetText()), "LEADERBOARDS\n(TOP 2%)");
  ASSERT_NE(box->GetLabel(), nullptr);
  const std::string label = WideToUtf8(box->GetLabel()->GetText());
  EXPECT_NE(label.find("\n(TOP 2%)"), std::string::npos) << label;
}

TEST_F(MenuAndComposition, TheBumpersSkipDisabledModesWithWrapAroundAndStartStillStarts) {
  MAKE_COMPOSED();
  auto* radio = Add<cDialogRadioPanel>("options_gamemod_bar_radio");
  const char* modes[] = {"gamemod_classic",    "gamemod_checkpoint", "gamemod_timetrial", "gamemod_survivor",
                         "gamemod_lamphunter", "gamemod_target",     "gamemod_90sec"};
  std::vector<cDialogCheckbox*> boxes;
  for (const char* mode : modes) {
    boxes.push_back(new cDialogCheckbox(mode));
    radio->AddChild(boxes.back(), true);
    boxes.back()->SetVisible(true, false);
    boxes.back()->selectKey.SetSelectable(true);
  }
  auto* play = Add<cDialogButton>("menu_ingame_play_save");
  int presses = 0;
  play->messageHook = [&presses](cDialogBase*, int32_t kind) { presses += kind == 1 ? 1 : 0; };
  boxes[1]->SetDisabled(true);
  boxes[2]->SetDisabled(true);
  radio->SetIndex(0, false, true);
  Var("MENU_BACK_BUTTON")->SetString("menu_ingame_play_back");
  source->pads = 1;
  kernel->m_controll->Update(0.0);
  ASSERT_FALSE(kernel->m_controll->GetConnectedProfiles().empty());
  sControllerProfile* pad = kernel->m_controll->GetConnectedProfiles().front();
  pad->deviceKind = CONTROLLER_JOYSTICK;  // as a mapped pad
  auto press = [&](int32_t button) {
    pad->published[button] = 3;
    screen->UpdateInGameMenu(1.0f / 60.0f);
    pad->published[button] = 8;
  };
  press(9);
  EXPECT_EQ(radio->GetIndex(), 3) << "right bumper: past the two disabled modes";
  EXPECT_EQ(KeyFocusOwner(), boxes[3]);
  radio->SetIndex(0, false, true);
  press(8);
  EXPECT_EQ(radio->GetIndex(), 6) << "left bumper: wraps to the last";
  EXPECT_EQ(presses, 0);

  for (size_t i = 1; i < boxes.size(); ++i) boxes[i]->SetDisabled(true);
  radio->SetIndex(0, false, true);
  press(9);
  EXPECT_EQ(radio->GetIndex(), 0) << "one selectable mode: the bumpers do nothing";
  press(15);
  EXPECT_EQ(presses, 1) << "START still starts";
}

TEST_F(MenuAndComposition, TheKeyboardPageStoresThePrimaryThenTheSecondaryKey) {
  MAKE_COMPOSED();
  Add("ingame_leaderboards_keyboard_set");
  auto* back = Add<cDialogButton>("keyboard_set_button_back");
  auto* label = Add<cDialogText>("cnt_recenter_info");
  Var("keyboard_cnt_select")->SetString("cnt_recenter");
  auto release = [&](int32_t key) {
    keys = {key};
    Step();
    keys.clear();
    Step();  // released in this frame
  };
  release(65);  // A
  EXPECT_EQ(Var("KEY_cnt_recenter")->GetInt(), 65);
  EXPECT_EQ(Var("keyboard_cnt_select")->GetString(), "cnt_recenter_alt");
  EXPECT_EQ(WideToUtf8(label->GetText()), "A") << "the primary alone";
  release(66);
  EXPECT_EQ(Var("KEY_cnt_recenter_alt")->GetInt(), 66);
  EXPECT_EQ(WideToUtf8(label->GetText()), "A\nB") << "the secondary on a new line";
  EXPECT_TRUE(Queued(back, "keyboard_sec")) << "the page asked for the second key";
  EXPECT_TRUE(Queued(back, "keyboard_pri"));
  EXPECT_TRUE(Queued(back, "onClickUp")) << "the page closes";

  Var("keyboard_cnt_select")->SetString("cnt_recenter");
  release(256);
  EXPECT_EQ(Var("KEY_cnt_recenter")->GetInt(), -1) << "Escape clears";
  EXPECT_EQ(WideToUtf8(label->GetText()), "NONE");
}

TEST_F(MenuAndComposition, TheKeyThatOpensTheKeyboardPageIsNotTakenAsTheBinding) {
  MAKE_COMPOSED();
  cDialog* page = Add("ingame_leaderboards_keyboard_set");
  Add<cDialogButton>("keyboard_set_button_back");
  Var("keyboard_cnt_select")->SetString("cnt_recenter");
  Var("KEY_cnt_recenter")->SetInt(70);
  page->SetVisible(false, true);
  keys = {257};  // Enter down on the action's button
  Step();
  page->SetVisible(true, true);  // its release clicks the button, which opens the page
  keys.clear();
  Step();
  EXPECT_EQ(Var("KEY_cnt_recenter")->GetInt(), 70) << "Enter opened the page";
  keys = {65};
  Step();
  keys.clear();
  Step();
  EXPECT_EQ(Var("KEY_cnt_recenter")->GetInt(), 65) << "the next key released is taken";
}

TEST_F(MenuAndComposition, WithoutAKeyboardTheKeyboardPageClosesAndStoresNothing) {
  MAKE_COMPOSED();
  Add("ingame_leaderboards_keyboard_set");
  auto* back = Add<cDialogButton>("keyboard_set_button_back");
  Var("keyboard_cnt_select")->SetString("cnt_recenter");
  Var("KEY_cnt_recenter")->SetInt(70);
  kernel->m_controll->SetHasKeyboard(false);
  keys = {65};
  Step();
  keys.clear();
  Step();
  EXPECT_TRUE(Queued(back, "onClickUp"));
  EXPECT_EQ(Var("KEY_cnt_recenter")->GetInt(), 70) << "no key is taken";
}

struct RecordingHeadset : cNullVRDevice {
  int32_t* recentred;
  explicit RecordingHeadset(int32_t* count) : recentred(count) {}
  const char* GetRuntimeName() const override { return "recording"; }
  void ResetSeatedPose() override { ++*recentred; }
};

TEST_F(MenuAndComposition, EitherRecentreKeyGoingDownRecentresTheHeadsetOnce) {
  MAKE_COMPOSED();
  Var("KEY_cnt_recenter")->SetInt(82);      // R
  Var("KEY_cnt_recenter_alt")->SetInt(84);  // T
  keys = {82};
  Step();  // no headset: nothing to call
  keys.clear();
  Step();
  int32_t recentred = 0;
  device->SetVRDevice(std::make_unique<RecordingHeadset>(&recentred));
  for (int32_t key : {82, 84}) {
    keys = {key};
    Step();
    Step();  // held, not going down
    keys.clear();
    Step();
  }
  EXPECT_EQ(recentred, 2) << "once per press, for the primary and the secondary key";
  device->SetVRDevice(nullptr);
}

TEST_F(MenuAndComposition, FiveIdleSecondsHideTheMainPanelsAndAMouseMoveBringsThemBack) {
  MAKE_COMPOSED();
  cXClock* clock = kernel->m_clock;
  const char* panels[] = {"menu_ingame_bottom", "ingame_table_info", "ingame_table_achievements_win",
                          "ingame_table_stat_win"};
  for (const char* name : panels) Add(name);
  auto* focus = Add<cDialogButton>("ingame_button_play");
  focus->selectKey.SetSelectable(true);
  SetKeyFocus(focus);
  Var("MENU_BACK_BUTTON")->SetString("ingame_button_exit");
  clock->SetCountdown(3, 5.0f, true);

  screen->GetModes().networkMode = 1;
  clock->SetCountdownState(3, 1);  // ran out
  screen->UpdateInGameMenu(1.0f / 60.0f);
  EXPECT_EQ(Var("menu_demo")->GetInt(), 0) << "a network game never hides them";
  screen->GetModes().networkMode = 0;

  clock->SetCountdownState(3, 3);
  Step();
  clock->SetCountdownState(3, 1);
  screen->UpdateInGameMenu(1.0f / 60.0f);
  EXPECT_EQ(Var("menu_demo")->GetInt(), 1);
  EXPECT_EQ(Var("menu_demo_key")->GetString(), "ingame_button_play");
  DialogEffects().Update(10.0f);
  for (const char* name : panels) EXPECT_FALSE(FindDialog(name)->IsVisible()) << name;

  SetKeyFocus(nullptr);
  source->cursorX = 50.0;  // the mouse moves
  Step();
  EXPECT_EQ(Var("menu_demo")->GetInt(), 0);
  EXPECT_EQ(clock->GetCountdownState(3), 3) << "the countdown runs again";
  EXPECT_EQ(KeyFocusOwner(), focus) << "the remembered focus";
  DialogEffects().Update(10.0f);
  for (const char* name : panels) EXPECT_TRUE(FindDialog(name)->IsVisible()) << name;
}

TEST_F(MenuAndComposition, AWakeBeforeTheMenuFirstOpensStillWaitsFiveSecondsBeforeHiding) {
  MAKE_COMPOSED();
  cXClock* clock = kernel->m_clock;
  Add("menu_ingame_bottom");
  auto* play = Add<cDialogButton>("ingame_button_play");
  auto* options = Add<cDialogButton>("ingame_button_settings");
  play->selectKey.SetSelectable(true);
  options->selectKey.SetSelectable(true);
  SetKeyFocus(play);
  kernel->m_controll->Update(0.0);  // the pointer's first reading: where it rests
  source->cursorX = 50.0;           // a wake-up input on the table page
  Step();
  EXPECT_FLOAT_EQ(clock->GetCountdownLength(3), 5.0f);
  // The next frames, with the focus moved on: nothing hides and nothing
  // takes the focus back.
  SetKeyFocus(options);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Var("menu_demo")->GetInt(), 0);
  EXPECT_EQ(clock->GetCountdownState(3), 3);
  EXPECT_EQ(KeyFocusOwner(), options);
}

TEST_F(MenuAndComposition, ThePlayClockStandsWhilePausedAndTheOrbitPreviewMovesThePreviewBall) {
  MAKE_COMPOSED();
  cRivovidTable* table = screen->table.get();
  table->settings.gameStarted = 1;
  Var("current_time")->SetFloat(0.0f);
  screen->UpdateInGameMenu(0.5f);
  EXPECT_FLOAT_EQ(Var("current_time")->GetFloat(), 0.5f);
  table->settings.runState = 1;  // paused
  screen->UpdateInGameMenu(0.5f);
  EXPECT_FLOAT_EQ(Var("current_time")->GetFloat(), 0.5f);

  screen->GetRoomCamera().cameraPreviewActive = 1;
  screen->UpdateInGameMenu(0.5f);
  const float angle = 0.4f;  // 0.5 s x 0.8
  const float a = (1.0f - std::sin(angle)) * 0.5f * 110.0f - 50.0f;
  const float b = (std::cos(angle) + 1.0f) * 0.5f * 60.0f - 30.0f;
  EXPECT_FLOAT_EQ(table->settings.previewBallPosition.x, static_cast<float>(static_cast<int32_t>(b * 100.0f)) / 100.0f);
  EXPECT_FLOAT_EQ(table->settings.previewBallPosition.z, static_cast<float>(static_cast<int32_t>(a * 100.0f)) / 100.0f);
  EXPECT_FLOAT_EQ(screen->GetMenuStep().OrbitAngle(), angle) << "the step keeps the orbit";
  screen->GetRoomCamera().cameraPreviewActive = 0;
  screen->UpdateInGameMenu(0.5f);
  EXPECT_EQ(screen->GetMenuStep().OrbitAngle(), 0.0f) << "the orbit starts over with the next preview";
}

// Before a game nothing follows a ball: the screen drives the table's
// camera at the middle of the playfield, so the waiting table is seen
// rather than a view from the origin. A game, even paused, keeps its own.
TEST_F(MenuAndComposition, BeforeAGameTheTableCameraLooksAtTheMiddleOfThePlayfield) {
  MAKE_COMPOSED();
  cRivovidTable* table = screen->table.get();
  auto* tableCamera = new cTableCamera();
  table->camera = tableCamera;  // the table deletes it
  cCameraZone zone;
  zone.upperEye = {0.0f, 200.0f, -60.0f};
  zone.upperLook = {0.0f, 108.0f, 20.0f};
  zone.lowerEye = {0.0f, 200.0f, -100.0f};
  zone.lowerLook = {0.0f, 108.0f, -20.0f};
  tableCamera->GetZones()->push_back(zone);
  table->measures.playfieldBoxMin = {-19.0f, 108.0f, -40.0f};
  table->measures.playfieldBoxMax = {19.0f, 108.2f, 20.0f};  // the middle at z -10
  cManCamera* camera = kernel->m_manCamera;
  camera->SetMode(cManCamera::MODE_FREE);
  camera->SetEyeInput({0.0f, 0.0f, 0.0f});
  camera->SetTargetInput({0.0f, 0.0f, 0.0f});

  for (int32_t i = 0; i < 60; ++i) screen->UpdateInGameMenu(1.0f / 60.0f);
  // Depth band scaled by 0.5: from -20 to 10, so z -10 is a third up.
  const float w = 1.0f / 3.0f;
  const VECTOR3 eye = camera->State().eyeInput;
  const VECTOR3 look = camera->State().targetInput;
  EXPECT_NEAR(eye.x, 0.0f, 1e-3f);
  EXPECT_NEAR(eye.y, 200.0f, 1e-3f);
  EXPECT_NEAR(eye.z, -100.0f + 40.0f * w, 0.01f);
  EXPECT_NEAR(look.y, 108.0f, 1e-3f);
  EXPECT_NEAR(look.z, -20.0f + 40.0f * w, 0.01f);
  EXPECT_NEAR(camera->GetFov(), 35.0f, 1e-3f) << "factor 1: the set-up's field of view at once";

  table->settings.gameStarted = 1;
  table->settings.runState = 1;  // paused: the table's own step leaves the camera alone too
  camera->SetEyeInput({1.0f, 2.0f, 3.0f});
  screen->UpdateInGameMenu(1.0f / 60.0f);
  EXPECT_EQ(camera->State().eyeInput.z, 3.0f) << "a game's view is not the screen's to move";
}

TEST_F(MenuAndComposition, TheSceneReachesTheScreenThroughTheChainMovedWithTheMenu) {
  MAKE_COMPOSED();
  BeginFrame();
  screen->RenderScreen(1.0f / 60.0f);
  const std::vector<uint8_t> centre = Pixel(kWidth / 2, kHeight / 2);
  EndFrame();
  EXPECT_LT(centre[0], 20);
  EXPECT_GT(centre[1], 230) << "the scene's green through the chain";
  ASSERT_NE(screen->glowEffects, nullptr);
  EXPECT_EQ(screen->chainsBuilt, 1);

  // The menu offset moves the projection and the focus with it.
  screen->menuOffset[0] = 0.5f;
  cManCamera* camera = kernel->m_manCamera;
  BeginFrame();
  screen->RenderScreen(1.0f / 60.0f);
  EndFrame();
  float projection[16];
  camera->GetMatrix(projection, cManCamera::MATRIX_PROJECTION);
  camera->UpdatePerspective();
  float plain[16];
  camera->GetMatrix(plain, cManCamera::MATRIX_PROJECTION);
  // A point at depth w lands 0.5 x w further right: a quarter of the width.
  EXPECT_NEAR(projection[8], plain[8] + 0.5f * plain[11], 1e-5f);
  EXPECT_NEAR(projection[12], plain[12] + 0.5f * plain[15], 1e-5f);
  auto* dof = dynamic_cast<cEffectDOF*>(screen->glowEffects->FindEffect("dof_step2"));
  ASSERT_NE(dof, nullptr);
  EXPECT_FLOAT_EQ(dof->m_focusX, 0.75f);
  EXPECT_FLOAT_EQ(dof->m_focusY, 0.5f);
  EXPECT_EQ(screen->chainsBuilt, 1) << "built once per table";

  screen->Leave();
  EXPECT_EQ(screen->glowEffects, nullptr);
  BeginFrame();
  screen->RenderScreen(1.0f / 60.0f);
  EndFrame();
  EXPECT_EQ(screen->chainsBuilt, 2) << "again after leaving";
}

TEST_F(MenuAndComposition, AShownPanelBringsTheBlurToFullInAQuarterSecond) {
  MAKE_COMPOSED();
  Panel("menu_ingame_bottom", 0.0f, 1.0f);
  for (int frame = 0; frame < 16; ++frame) {
    BeginFrame();
    screen->RenderScreen(1.0f / 60.0f);
    EndFrame();
  }
  EXPECT_FLOAT_EQ(screen->menuBlurAmount, 1.0f) << "x 4 per second";
  EXPECT_TRUE(screen->glowEffects->FindEffect("menuBlur")->IsEnabled());
  EXPECT_FALSE(screen->glowEffects->FindEffect("menuBlurBlend")->IsEnabled()) << "full: the blend is not needed";
  Add<cDialogImage>("env_blur_1_preview");
  BeginFrame();
  screen->RenderScreen(1.0f / 60.0f);
  EndFrame();
  EXPECT_TRUE(screen->glowEffects->FindEffect("menuBlurBlend")->IsEnabled()) << "a blurred preview shows it";
}

TEST_F(MenuAndComposition, CabinetModeKeepsTheProjectionAndTheOptionsSetTheCaptureQuality) {
  MAKE_COMPOSED();
  screen->menuOffset[0] = 0.5f;
  screen->table->settings.cabinetMode = 1;
  Var("options_MSAA")->SetInt(9);
  Var("options_rescale")->SetFloat(14.7f);
  BeginFrame();
  screen->RenderScreen(1.0f / 60.0f);
  EndFrame();
  cManCamera* camera = kernel->m_manCamera;
  EXPECT_EQ(camera->GetNear(), 1500.0f);
  EXPECT_EQ(camera->GetFar(), 2500.0f);
  float projection[16];
  camera->GetMatrix(projection, cManCamera::MATRIX_PROJECTION);
  camera->UpdatePerspective();
  float plain[16];
  camera->GetMatrix(plain, cManCamera::MATRIX_PROJECTION);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection[i], plain[i]) << "no menu offset in the cabinet: " << i;
  cEffectBase* capture = screen->glowEffects->GetFirst();
  EXPECT_EQ(capture->m_samples, 32);
  EXPECT_FLOAT_EQ(capture->m_scale, 1.0f);
  EXPECT_EQ(screen->glowEffects->GetFirst()->GetTargetFlags(), 0x24) << "no depth user switched on";

  screen->table->settings.cabinetMode = 0;
  Var("options_rescale")->SetFloat(4.0f);
  BeginFrame();
  screen->RenderScreen(1.0f / 60.0f);
  EndFrame();
  EXPECT_EQ(camera->GetNear(), 20.0f);
  EXPECT_EQ(camera->GetFar(), 5500.0f);
  EXPECT_FLOAT_EQ(capture->m_scale, 0.5f);
}

TEST_F(MenuAndComposition, WithVROnTheMenuNeverBlursAndTheFocusIsTheLeftEye) {
  MAKE_COMPOSED();
  Panel("menu_ingame_bottom", 0.0f, 1.0f);
  screen->menuOffset[0] = 0.5f;
  screen->menuBlurAmount = 0.5f;
  device->SetRenderState(28, 1);
  BeginFrame();
  screen->RenderScreen(0.5f);
  EndFrame();
  device->SetRenderState(28, 0);
  EXPECT_EQ(screen->menuBlurAmount, 0.0f);
  EXPECT_FALSE(screen->glowEffects->FindEffect("menuBlur")->IsEnabled());
  auto* dof = dynamic_cast<cEffectDOF*>(screen->glowEffects->FindEffect("dof_step2"));
  ASSERT_NE(dof, nullptr);
  EXPECT_FLOAT_EQ(dof->m_focusX, 0.25f);
  EXPECT_FLOAT_EQ(dof->m_focusY, 0.5f);
}

TEST_F(MenuAndComposition, AMinigameDrawsIntoTheCabinetTargetOnlyWhileItsScreenShows) {
  MAKE_COMPOSED();
  std::vector<std::string> log;
  screen->minigame = new RecordingScreen("minigame", &log);
  screen->GetModes().minigameMode = 1;
  screen->GetVRMenuPanel().vrPanelIndex = 4;
  auto* ingame = Add("ingame");
  BeginFrame();
  screen->RenderScreen(1.0f / 60.0f);
  EndFrame();
  ASSERT_NE(screen->gameRenderTarget, nullptr);
  EXPECT_EQ(screen->gameRenderTarget->GetWidth(), 861);
  EXPECT_EQ(screen->gameRenderTarget->GetHeight(), 480);
  ASSERT_NE(screen->menuBlurEffects, nullptr);
  EXPECT_NE(screen->menuBlurEffects->FindEffect("blur"), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"minigame.Update"});
  EXPECT_EQ(std::count(screen->codes.begin(), screen->codes.end(), 2), 1);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, -1) << "the VR panel reset";

  ingame->SetVisible(false, false);
  BeginFrame();
  screen->RenderScreen(1.0f / 60.0f);
  EndFrame();
  EXPECT_EQ(log.size(), 1u) << "hidden: the TV keeps its last frame";
  screen->Leave();
  EXPECT_EQ(screen->gameRenderTarget, nullptr);
  EXPECT_EQ(screen->menuBlurEffects, nullptr);
}

}  // namespace

// The in-game UI refresher: each UI code brings one group of in-game
// controls and settings up to date. Most codes run from the queue on the
// main thread; the table load runs 134, 56 and 9 on its own thread, so those
// touch only state with a lock of its own and hand dialog and main-thread
// work over, waiting for it.
#include <functional>
#include <string>
#include <vector>

#include "effects/effect_base.h"
#include "effects/effect_chain.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/leaderboard_page.h"
#include "online/play_leaderboards.h"
#include "play/internal/analog_nudge.h"
#include "play/internal/game_kinds.h"
#include "play/internal/game_modes.h"
#include "play/internal/minigame_view.h"
#include "play/internal/store_leaderboards.h"
#include "play/internal/ui_refresher.h"
#include "play/internal/vr_menu_panel.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "table/table.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/dialog_base.h"

namespace zqv {

namespace {

constexpr int32_t kMenuCountdown = 3;
constexpr float kMenuCountdownSeconds = 5.0f;

constexpr char kKeyPrefix[] = "KEY_cnt_";
constexpr char kGamepadPrefix[] = "KEY_cnt_gamepad_";

// A held action: its binding, its store-input action and the table action.
struct sHeldAction {
  const char* binding;
  const char* storeAction;
  int32_t tableAction;
};
constexpr sHeldAction kHeldActions[] = {
    {"left_flipper", "ingame_left_flipper", TABLE_ACTION_LEFT_FLIPPER},
    {"right_flipper", "ingame_right_flipper", TABLE_ACTION_RIGHT_FLIPPER},
    {"plunger", "ingame_plunge", TABLE_ACTION_PLUNGER},
};

// A nudge acts once, on the frame its binding goes down.
struct sNudgeAction {
  const char* binding;
  int32_t tableAction;
};
constexpr sNudgeAction kNudgeActions[] = {{"nudge_left", TABLE_ACTION_NUDGE_LEFT},
                                          {"nudge_right", TABLE_ACTION_NUDGE_RIGHT},
                                          {"nudge_up", TABLE_ACTION_NUDGE_UP}};

// An option the player never set reads as the given value; a variable read
// through Get would come into being as 0.
float Option(cVariableTable* variables, const char* name, float unset) {
  return variables->Exists(name) ? variables->Get(name)->GetFloat() : unset;
}

// A binding variable's key or button; -1 when it is unset or unbound.
int32_t Binding(cVariableTable* variables, const std::string& name) {
  if (!variables->Exists(name)) return -1;
  const int32_t value = variables->Get(name)->GetInt();
  return value >= 0 ? value : -1;
}

// True when the key or button of the binding or of its "_alt" twin is in
// that state bit; state reads a key or a button.
bool BindingInState(cVariableTable* variables, const std::string& name, int32_t bit,
                    const std::function<int32_t(int32_t)>& state) {
  for (const std::string& variable : {name, name + "_alt"}) {
    const int32_t code = Binding(variables, variable);
    if (code >= 0 && (state(code) & bit) != 0) return true;
  }
  return false;
}

// Runs visit with each connected pad selected; the profile selected before
// is selected again after.
void ForEachPad(cXControll* input, const std::function<void()>& visit) {
  sControllerProfile* previous = input->GetProfile();
  for (sControllerProfile* profile : input->GetConnectedProfiles()) {
    input->SetProfile(profile);
    if (input->GetProfileState() == 1) visit();
  }
  input->SetProfile(previous);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

const std::vector<cUIRefresher::sBindingDefault>& cUIRefresher::BindingDefaults() {
  static const std::vector<sBindingDefault> defaults = {
      {"left_flipper", 340, 341, 8, 10},
      {"right_flipper", 344, 345, 9, 11},
      {"plunger", 257, 264, 4, 1},
      {"nudge_left", 90, -1, 2, -1},
      {"nudge_right", 47, -1, 3, -1},
      {"nudge_up", 32, -1, 0, -1},
      {"menu", 256, -1, 15, 5},
      // The minigames' arcade controls.
      {"left_arcade", 263, -1, 19, -1},
      {"right_arcade", 262, -1, 20, -1},
      {"action1_arcade", 49, -1, 10, -1},
      {"action2_arcade", 50, -1, 8, -1},
      {"action3_arcade", 51, -1, 9, -1},
      {"action4_arcade", 52, -1, 11, -1},
      {"camera_arcade", 67, -1, 6, -1},
  };
  return defaults;
}

constexpr cUIRefresher::Handlers cUIRefresher::MakeHandlers() {
  Handlers on{};
  // The load's mode codes: the load is over for the network turns and the
  // light options.
  for (int32_t code : {UI_REFRESH_LOAD_SPECIAL_GAME, UI_REFRESH_MINIGAME, UI_REFRESH_LOAD_STANDARD}) {
    on[code] = [](c_pinballtable& s, int32_t) { s.tableLoaded = 0; };
  }
  on[UI_REFRESH_DUST] = [](c_pinballtable& s, int32_t) { s.UpdateDustParticles(); };
  on[UI_REFRESH_HUD] = [](c_pinballtable& s, int32_t) { s.UpdateHud(); };
  on[UI_REFRESH_NEW_GAME] = [](c_pinballtable& s, int32_t) { StartNewGame(s); };
  on[UI_REFRESH_PLAYER_INPUT] = [](c_pinballtable& s, int32_t) { SendPlayerInput(s); };
  on[UI_REFRESH_MINIGAME_PLAY] = [](c_pinballtable& s, int32_t) { cMinigameView::StepMinigamePlay(s); };
  on[UI_REFRESH_ANALOG_NUDGE] = [](c_pinballtable& s, int32_t) { s.m_analogNudge->ApplyAll(s); };
  on[UI_REFRESH_BACK_KEY] = [](c_pinballtable& s, int32_t) { StepBackAction(s); };
  on[UI_REFRESH_OPEN_MENU] = [](c_pinballtable& s, int32_t) { OpenInGameMenu(s); };
  on[UI_REFRESH_CLOSE_MENU] = [](c_pinballtable& s, int32_t) { CloseInGameMenu(s); };
  for (int32_t code : {UI_REFRESH_LEADERBOARD_TYPE, UI_REFRESH_LEADERBOARD_AROUND_ME, UI_REFRESH_LEADERBOARD_GLOBAL,
                       UI_REFRESH_LEADERBOARD_FIND, UI_REFRESH_LEADERBOARD_PREVIOUS, UI_REFRESH_LEADERBOARD_NEXT,
                       UI_REFRESH_LEADERBOARD_RESET}) {
    on[code] = [](c_pinballtable& s, int32_t page) { RefreshLeaderboardPage(s, page); };
  }
  on[UI_REFRESH_DEFAULT_GAMEPAD] = [](c_pinballtable& s, int32_t) { ApplyDefaultBindings(s, true); };
  on[UI_REFRESH_DEFAULT_KEYBOARD] = [](c_pinballtable& s, int32_t) { ApplyDefaultBindings(s, false); };
  on[UI_REFRESH_RECENTRE_VR] = [](c_pinballtable& s, int32_t) { cVRMenuPanel::RecentreVR(s); };
  on[UI_REFRESH_STORY_MISSION] = [](c_pinballtable& s, int32_t) {
    if (s.variables != nullptr) cGameKinds::StartStoryMission(s, s.variables->Get("missionSuccess")->GetInt());
  };
  on[UI_REFRESH_OPTIONS_FROM_GAME] = [](c_pinballtable& s, int32_t) { OpenOptionsFromGame(s); };
  on[UI_REFRESH_BACKGROUND_OPTIONS] = [](c_pinballtable& s, int32_t) { RefreshBackgroundOptions(s); };
  on[UI_REFRESH_POST_EFFECTS] = [](c_pinballtable& s, int32_t) { RefreshPostEffects(s); };
  on[UI_REFRESH_RUMBLE] = [](c_pinballtable& s, int32_t) { RefreshRumble(s); };
  on[UI_REFRESH_VOLUMES] = [](c_pinballtable& s, int32_t) { RefreshVolumes(s); };
  on[UI_REFRESH_VR_VIEW] = [](c_pinballtable& s, int32_t) { cVRMenuPanel::ApplyVRViewOptions(s); };
  return on;
}

void c_pinballtable::RefreshUI(int32_t code) { cUIRefresher::Run(*this, code); }

void cUIRefresher::Run(c_pinballtable& s, int32_t code) {
  static constexpr Handlers kHandlers = MakeHandlers();
  const Handler handler = code >= 0 && code < UI_REFRESH_COUNT ? kHandlers[code] : nullptr;
  if (handler != nullptr) {
    handler(s, code);
  } else {
    // The option pages' codes; any other code does nothing.
    s.RefreshOptionCode(code);
  }
}

void cUIRefresher::RefreshLeaderboardPage(c_pinballtable& s, int32_t code) {
  if (s.variables == nullptr) return;
  cVariable* page = s.variables->Get("LEADERBOARD_PAGE");
  switch (code) {
    case UI_REFRESH_LEADERBOARD_TYPE:
      if (auto* radio =
              static_cast<cDialogRadioPanel*>(FindControl("leaderboards_type_radio", DIALOG_TYPE_RADIOPANEL))) {
        s.variables->Get("LEADERBOARD_TYPE_ID")->SetInt(radio->GetIndex());
      }
      break;
    case UI_REFRESH_LEADERBOARD_AROUND_ME:
      s.variables->Get("leaderboards_radio")->SetInt(1);
      break;                                                                                       // around the player
    case UI_REFRESH_LEADERBOARD_GLOBAL: s.variables->Get("leaderboards_radio")->SetInt(0); break;  // global
    case UI_REFRESH_LEADERBOARD_PREVIOUS: page->SetInt(page->GetInt() - 1); break;
    case UI_REFRESH_LEADERBOARD_NEXT: page->SetInt(page->GetInt() + 1); break;
    case UI_REFRESH_LEADERBOARD_RESET:
      if (s.GetLeaderboards().leaderboardDownload != nullptr) s.GetLeaderboards().leaderboardDownload->ResetView();
      break;
    case UI_REFRESH_LEADERBOARD_FIND:
      if (s.GetLeaderboards().leaderboardDownload == nullptr) break;
      s.GetLeaderboards().leaderboardDownload->setPage(page->GetInt());
      s.GetLeaderboards().leaderboardDownload->Find(
          s.GetLeaderboardDisplayName(s.variables->Get("LEADERBOARD_TYPE_ID")->GetInt()));
      break;
    default: break;
  }
}

void cUIRefresher::StartNewGame(c_pinballtable& s) {
  if (s.variables != nullptr) {
    s.variables->Get("options_gamemod_2")->SetInt(s.variables->Get("options_gamemod")->GetInt());
  }
  // The last game's statistics count before they are cleared.
  XThreadTask::RunOnMainThreadAndWait([&s] { s.SendToSelf("check_stat"); });
  if (s.variables != nullptr) {
    s.variables->Get("stat_added")->SetInt(0);
    s.variables->Get("current_time")->SetFloat(0.0f);
    const std::string board = s.GetLeaderboardDisplayName(s.GetLeaderboardType());
    s.variables->Get("LEADERBOARD_TYPE_UPLOAD")->SetString(board);
    // The store's answers come on the main thread, where the search starts.
    XThreadTask::RunOnMainThreadAndWait([&s, board] {
      if (s.GetLeaderboards().leaderboardBestScore != nullptr) s.GetLeaderboards().leaderboardBestScore->Find(board);
      if (s.GetLeaderboards().leaderboardTop100 != nullptr) s.GetLeaderboards().leaderboardTop100->Find(board);
    });
    s.variables->Get("playerNumber")->SetInt(static_cast<int32_t>(s.variables->Get("players_bar_radio")->GetFloat()));
  }
  if (s.table == nullptr) return;
  s.table->resetBalls();
  s.table->onAction(TABLE_ACTION_NEW_GAME, 1);
  const int32_t mode = s.variables != nullptr ? s.variables->Get("options_gamemod_2")->GetInt() : 0;
  const bool missionMode = (mode >= 1 && mode <= 5) || mode == 10;
  const int32_t mission = missionMode ? cGameKinds::FirstMissionOfMode(s) : -1;
  if (mission >= 0) {
    // The mission's text is a dialog's: set up on the main thread.
    XThreadTask::RunOnMainThreadAndWait([&s, mission] { s.LoadMissionInfo(s.table->getTableId(), mission); });
    return;
  }
  s.table->onAction(TABLE_ACTION_NEW_GAME, 0);
  s.table->onAction(TABLE_ACTION_RUN_STATE, 0);
}

void cUIRefresher::SendPlayerInput(c_pinballtable& s) {
  if (s.table == nullptr || s.input == nullptr || s.variables == nullptr) return;
  bool sent[TABLE_ACTION_COUNT] = {};
  auto send = [&](int32_t action) {
    if (sent[action]) return;
    sent[action] = true;
    s.table->onAction(action, 1);
  };
  auto key = [&s](int32_t code) { return s.input->GetKeyState(code); };
  auto button = [&s](int32_t code) { return s.input->GetButtonState(code); };
  auto held = [&](const char* prefix, const std::function<int32_t(int32_t)>& state) {
    for (const sHeldAction& action : kHeldActions) {
      if (BindingInState(s.variables, std::string(prefix) + action.binding, 1, state)) send(action.tableAction);
    }
    for (const sNudgeAction& action : kNudgeActions) {
      if (BindingInState(s.variables, std::string(prefix) + action.binding, 2, state)) send(action.tableAction);
    }
  };
  held(kKeyPrefix, key);
  ForEachPad(s.input, [&] { held(kGamepadPrefix, button); });
  for (int32_t controller : s.input->GetControllerIndices()) {
    for (const sHeldAction& action : kHeldActions) {
      if ((StoreActionState(s.input, "InGameControls", action.storeAction, controller) & 1) != 0) {
        send(action.tableAction);
      }
    }
  }
}

void cUIRefresher::StepBackAction(c_pinballtable& s) {
  if (s.input == nullptr || s.variables == nullptr) return;
  // The binding pages take every key themselves.
  if (IsControlShown("ingame_leaderboards_keyboard_set") || IsControlShown("ingame_leaderboards_gamepad_set")) return;
  bool down = BindingInState(s.variables, std::string(kKeyPrefix) + "menu", 2,
                             [&s](int32_t code) { return s.input->GetKeyState(code); });
  ForEachPad(s.input, [&] {
    down = down || BindingInState(s.variables, std::string(kGamepadPrefix) + "menu", 2,
                                  [&s](int32_t code) { return s.input->GetButtonState(code); });
  });
  if (!down) return;

  const bool running = s.table != nullptr && s.table->getInfo(TABLE_INFO_GAME_STARTED) != 0 &&
                       s.table->getInfo(TABLE_INFO_RUN_STATE) == 0;
  if (running && IsControlShown("ingame") && !IsControlShown("result_menu")) {
    OpenOptionsFromGame(s);
    return;
  }
  const std::string back = s.variables->Get("MENU_BACK_BUTTON")->GetString();
  cDialogBase* button = back.empty() ? nullptr : FindControl(back.c_str(), DIALOG_TYPE_BUTTON);
  if (button == nullptr || !button->IsVisibleInTree() || button->IsDisabledInTree()) return;
  PressAndRelease(button);
}

void cUIRefresher::OpenInGameMenu(c_pinballtable& s) {
  s.GetVRMenuPanel().vrPanelIndex = -2;
  s.GetVRMenuPanel().vrPanelItem = 0;
  s.GetVRMenuPanel().vrPanelState = 1;
  s.menuOpen = 1;
  if (s.clock != nullptr) {
    // The idle countdown of the menu panels, counting up.
    s.clock->ResetCountdown(kMenuCountdown, 0.0f);
    s.clock->SetCountdownLength(kMenuCountdown, kMenuCountdownSeconds);
    s.clock->SetCountdownUserData(kMenuCountdown, 0);
    s.clock->SetCountdownState(kMenuCountdown, 3);
  }
  if (s.GetModes().networkMode == 0 && s.GetModes().minigameMode == 0 && s.table != nullptr &&
      s.table->getInfo(TABLE_INFO_GAME_STARTED) != 0) {
    s.table->onAction(TABLE_ACTION_RUN_STATE, 1);
    if (s.sound != nullptr) {
      for (int32_t source = 0; source < s.sound->GetEffectSourceCount(); ++source) s.sound->PauseSource(source);
      if (cSoundMusic* music = s.sound->GetMusic()) music->Pause();
    }
  }
  for (int32_t next : {UI_REFRESH_MENU_OPENED, UI_REFRESH_ACHIEVEMENTS, UI_REFRESH_BACKGROUND_OPTIONS}) {
    s.QueueUIRefresh(next);
  }
}

void cUIRefresher::CloseInGameMenu(c_pinballtable& s) {
  s.menuOpen = 0;
  if (s.table != nullptr) s.table->onAction(TABLE_ACTION_RUN_STATE, 0);
  if (s.sound != nullptr) {
    for (int32_t source = 0; source < s.sound->GetEffectSourceCount(); ++source) s.sound->ResumeSource(source);
    if (cSoundMusic* music = s.sound->GetMusic()) music->Resume();
  }
  s.GetVRMenuPanel().vrPanelIndex = -1;
  s.GetVRMenuPanel().vrPanelItem = 0;
  s.GetVRMenuPanel().vrPanelState = 0;
}

void cUIRefresher::OpenOptionsFromGame(c_pinballtable& s) {
  if (s.table == nullptr || s.table->getInfo(TABLE_INFO_GAME_STARTED) == 0) return;
  if (!IsControlShown("ingame") || IsControlShown("result_menu")) return;
  if (cDialogBase* options = FindControl("menu_ingame_options")) options->RunEvent("onClickUp");
  s.RefreshUI(UI_REFRESH_OPEN_MENU);
}

void cUIRefresher::ApplyDefaultBindings(c_pinballtable& s, bool gamepad) {
  if (s.variables == nullptr) return;
  const std::string prefix = gamepad ? kGamepadPrefix : kKeyPrefix;
  auto fill = [&s](const std::string& name, int32_t value) {
    // Never set counts as asking for the default, as -2 does.
    if (!s.variables->Exists(name) || s.variables->Get(name)->GetInt() == -2) s.variables->Get(name)->SetInt(value);
  };
  for (const sBindingDefault& binding : BindingDefaults()) {
    const std::string name = prefix + binding.action;
    fill(name, gamepad ? binding.button : binding.key);
    fill(name + "_alt", gamepad ? binding.buttonAlt : binding.keyAlt);
  }

  // The device's other bindings: a -2 without a default of ours is unbound.
  std::vector<std::string> names;
  s.variables->ForEach([&](const std::string& name, cVariable&) {
    if (!StartsWith(name, prefix.c_str())) return;
    if (!gamepad && StartsWith(name, kGamepadPrefix)) return;
    names.push_back(name);
  });
  for (const std::string& name : names) {
    cVariable* variable = s.variables->Get(name);
    if (variable->GetInt() == -2) variable->SetInt(-1);
  }

  // The labels: the primary binding, the "_alt" one under it.
  for (const std::string& name : names) {
    if (EndsWith(name, "_alt")) continue;
    const std::string label = name.substr(4) + "_info";  // without "KEY_"
    const int32_t primary = s.variables->Get(name)->GetInt();
    if (gamepad) {
      s.SetGamepadLabel(label.c_str(), primary);
    } else {
      s.SetKeyLabel(label.c_str(), primary);
    }
    if (!s.variables->Exists(name + "_alt")) continue;
    const int32_t secondary = s.variables->Get(name + "_alt")->GetInt();
    if (gamepad) {
      s.AddGamepadLabel(label.c_str(), secondary);
    } else {
      s.AddKeyLabel(label.c_str(), secondary);
    }
  }
}

void cUIRefresher::RefreshBackgroundOptions(c_pinballtable& s) {
  if (s.table == nullptr || s.variables == nullptr) return;
  const bool cabinet = s.variables->Get("cabinet_mode")->GetInt() != 0;
  s.table->onAction(TABLE_ACTION_BACKGROUND, cabinet ? 0 : s.variables->Get("options_background")->GetInt());
  s.table->onAction(TABLE_ACTION_RAIN_MODE, s.variables->Get("rain_enabled")->GetInt());
  s.table->onAction(TABLE_ACTION_RAIN_LEVEL, s.variables->Get("options_switch_rain")->GetInt());
}

void cUIRefresher::RefreshPostEffects(c_pinballtable& s) {
  if (s.glowEffects == nullptr || s.variables == nullptr) return;
  auto enable = [&s](const char* name, bool on) {
    cEffectBase* effect = s.glowEffects->FindEffect(name);
    if (effect != nullptr) effect->SetEnabled(on);
    return effect;
  };
  const float glow = Option(s.variables, "options_glow_opa", 0.0f);
  enable("glow_step1", glow > 0.0f);
  enable("glow_step2", glow > 0.0f);
  if (cEffectBase* add = enable("glow_step3", glow > 0.0f)) add->setStrength(glow);
  const bool dof = Option(s.variables, "options_switch_dof", 0.0f) != 0.0f;
  enable("dof_step1", dof);
  enable("dof_step2", dof);
  const float chroma = Option(s.variables, "options_switch_chroma", 0.0f);
  const float noise = Option(s.variables, "options_switch_noise", 0.0f);
  enable("camera", chroma != 0.0f || noise != 0.0f);
  if (cShader* shader = s.shaders != nullptr ? s.shaders->Search("camera") : nullptr) {
    if (cShaderVariable* force = shader->findVariable("chromaForce")) force->setFloat(chroma);
    if (cShaderVariable* force = shader->findVariable("noiseForce")) force->setFloat(noise);
  }
  enable("motionblur", Option(s.variables, "options_mblur", 0.0f) != 0.0f);
}

void cUIRefresher::RefreshRumble(c_pinballtable& s) {
  if (s.table == nullptr || s.variables == nullptr) return;
  const int32_t pad = s.variables->Get("options_rumble_mode")->GetInt() != 0 ? 1 : 0;
  const int32_t store = s.variables->Get("options_steamapi_rumble_mode")->GetInt() != 0 ? 2 : 0;
  s.table->onAction(TABLE_ACTION_RUMBLE, pad | store);
}

void cUIRefresher::RefreshVolumes(c_pinballtable& s) {
  if (s.sound == nullptr || s.variables == nullptr) return;
  for (int32_t source = 0; source < s.sound->GetEffectSourceCount(); ++source) s.sound->SetSourceVolume(source, 1.0f);
  // A volume the player never set plays at full.
  const float master = Option(s.variables, "options_volume_master", 1.0f);
  const float voice = Option(s.variables, "options_volume_voice", 1.0f);
  const float tableName = Option(s.variables, "options_volume_tablename", 1.0f);
  const float music = Option(s.variables, "options_volume_music", 1.0f);
  const float effects = Option(s.variables, "options_volume_sfx", 1.0f);
  const uint8_t padAudio = Option(s.variables, "options_volume_padaudio", 0.0f) != 0.0f ? 1 : 0;
  s.sound->ForEachEffect([&](cSFX& effect) {
    const std::string& tag = effect.GetTag();
    if (tag == "voice") {
      effect.SetVolume(master * voice);
      effect.SetPadAudio(padAudio);
    } else if (tag == "tablename") {
      effect.SetVolume(master * tableName);
    } else if (tag == "music") {
      effect.SetVolume(master * music);
    } else {
      effect.SetVolume(master * effects);
    }
  });
  if (cSoundMusic* player = s.sound->GetMusic()) player->SetVolume(master * music);
  // 1 is flat ("system") sound, as the table script's sound placement reads it.
  const bool positional = s.variables->Get("options_volume_system")->GetInt() != 1;
  XThreadTask::RunOnMainThreadAndWait([&s, positional] { s.sound->SetDistanceModel(positional); });
}

}  // namespace zqv

// The play screen's named messages, tested in a fixed order: some return at
// once, the others let the later tests see the same text. A message that
// arrives off the main thread (the table script's, from the physics step)
// is handed to the main thread in order; only the table load's own
// messages run on the loading thread.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "kernel/debug.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/leaderboard_store.h"
#include "online/score_board.h"
#include "play/internal/game_modes.h"
#include "play/internal/menu_return.h"
#include "play/internal/message_groups.h"
#include "play/internal/message_hold.h"
#include "play/internal/room_options.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/play_links.h"
#include "table/table.h"
#include "ui/controls/dialog_text.h"

namespace zqv {

namespace {

constexpr float kEditorStep = 0.016666668f;  // one editor step of 1/60 s

bool Contains(const char* text, const char* name) { return std::strstr(text, name) != nullptr; }

// The named messages that queue one UI code each and go on.
struct sCodeName {
  const char* name;
  int32_t code;
};

constexpr sCodeName kSliderLooks[] = {
    {"CHANGE_SLIDERS_SMALL", UI_REFRESH_SLIDER_LOOK_FIRST},
    {"CHANGE_SLIDERS_FULL", UI_REFRESH_SLIDER_LOOK_FIRST + 2},
    {"CHANGE_SLIDERS_SMALL_MOBILE", UI_REFRESH_SLIDER_LOOK_FIRST + 1},
    {"CHANGE_SLIDERS_FULL_MOBILE", UI_REFRESH_SLIDER_LOOK_FIRST + 3},
    {"CHANGE_SLIDERS_CONT", UI_REFRESH_SLIDER_LOOK_LAST},
};

constexpr sCodeName kRoomViews[] = {
    {"EVENT_BG_DECORATION", UI_REFRESH_ROOM_VIEW_FIRST},    {"EVENT_BG_FLOOR", UI_REFRESH_ROOM_VIEW_FIRST + 1},
    {"EVENT_BG_WALL", UI_REFRESH_ROOM_VIEW_FIRST + 2},      {"EVENT_BG_COUCHE", UI_REFRESH_ROOM_VIEW_FIRST + 3},
    {"EVENT_BG_PILLOW", UI_REFRESH_ROOM_VIEW_FIRST + 4},    {"EVENT_BG_PICTURES", UI_REFRESH_ROOM_VIEW_FIRST + 5},
    {"EVENT_BG_CARPET", UI_REFRESH_ROOM_VIEW_FIRST + 6},    {"EVENT_BG_COMODE", UI_REFRESH_ROOM_VIEW_FIRST + 7},
    {"EVENT_BG_BALLTYPE", UI_REFRESH_ROOM_VIEW_FIRST + 8},  {"EVENT_BG_AMBIENCETYPE", UI_REFRESH_ROOM_VIEW_FIRST + 9},
    {"EVENT_BG_ENVHUE", UI_REFRESH_ROOM_VIEW_FIRST + 10},   {"EVENT_BG_AMBIENTSOUND", UI_REFRESH_ROOM_VIEW_FIRST + 11},
    {"EVENT_BG_LIGHTS", UI_REFRESH_ROOM_VIEW_FIRST + 12},   {"EVENT_BG_POSTEFFECT", UI_REFRESH_ROOM_VIEW_FIRST + 13},
    {"EVENT_BG_GRAPHICS", UI_REFRESH_ROOM_VIEW_FIRST + 14}, {"EVENT_BG_TABLESKIN", UI_REFRESH_ROOM_VIEW_FIRST + 15},
};

// The game kinds' messages, which return 0 (their starts: "Kinds of game").
constexpr const char* kGameKindNames[] = {
    "changeNextTableT", "replayStart",   "networkStart",        "tournamentStart",   "storyStart",  "zombieStart",
    "miniGameStart",    "campaignStart", "mission_end_prepare", "mission_new_start", "mission_end",
};
constexpr const char* kGameStartNames[] = {
    "startNetworkGame",  "startTournementGame", "startStoryGame",
    "startCampaignGame", "startMiniGameGame",   "startZombieGame",
};

template <size_t N>
bool QueueCodeOf(c_pinballtable& screen, const char* text, const sCodeName (&table)[N]) {
  for (const sCodeName& entry : table) {
    if (IsMessage(text, entry.name)) {
      screen.QueueUIRefresh(entry.code);
      return true;
    }
  }
  return false;
}

template <size_t N>
bool IsOneOf(const char* text, const char* const (&names)[N]) {
  for (const char* name : names) {
    if (IsMessage(text, name)) return true;
  }
  return false;
}

}  // namespace

int c_pinballtable::OnMessage(const char* text) { return m_messageHold->OnMessage(*this, text); }

int c_pinballtable::HandleMessage(const char* text) {
  if (text == nullptr) return 1;
  if (cMessageGroups::HandleScoreOrDeviceMessage(*this, text)) return 1;
  OnCampaignMessage(text);
  if (cMessageGroups::HandleArtworkLifetimeMessage(*this, text)) return 1;
  cMessageGroups::PassOnEventMessage(*this, text);
  if (cMessageGroups::HandleGameFlowMessage(*this, text)) return 0;
  if (Contains(text, "DIALOG")) return OnControlMessage(text);
  if (Contains(text, "load_")) {
    char word[256] = {};
    if (std::sscanf(text, "load_%255s", word) != 1) return 1;  // no id: nothing to load
    tableId = word;
    if (table != nullptr) table->onAction(TABLE_ACTION_MISSION, 0);
    LoadTable(std::string(tableId));
    return 1;
  }
  return OnEndOfGameMessage(text);
}

// The score board's replies, a minigame's score and the menu hand.
bool cMessageGroups::HandleScoreOrDeviceMessage(c_pinballtable& s, const char* text) {
  if (HandleScoreBoardReply(&s, text)) return true;
  if (Contains(text, "minigame_score_")) {
    MinigameScore(s, text + std::strlen("minigame_score_"));
    return true;
  }
  if (IsMessage(text, "menuDevicePrefer")) {
    if (s.variables != nullptr) s.variables->Get("menuDevicePrefer")->SetInt(s.menuDevicePrefer == 1 ? 1 : 0);
    return true;
  }
  if (IsMessage(text, "setMenuDevicePrefer")) {
    s.menuDevicePrefer = s.variables != nullptr && s.variables->Get("menuDevicePrefer")->GetInt() != 0 ? 1 : 0;
    return true;
  }
  return false;
}

// The artwork editor made or released.
bool cMessageGroups::HandleArtworkLifetimeMessage(c_pinballtable& s, const char* text) {
  if (IsMessage(text, "init_artwork")) {
    InitArtwork(s);
    return true;
  }
  if (IsMessage(text, "destroy_artwork")) {
    if (s.artworkEditor != nullptr) {
      s.SaveEditorCoins();
      s.artworkEditor->ResetView();
      s.artworkEditor->Release();
      delete s.artworkEditor;
      s.artworkEditor = nullptr;
    }
    return true;
  }
  return false;
}

// Messages that act and let the text go on: the artwork editor's, the
// table's events, the binding defaults, the slider looks and room views.
void cMessageGroups::PassOnEventMessage(c_pinballtable& s, const char* text) {
  if (IsMessage(text, "save_securecoin")) s.SaveEditorCoins();
  if (s.artworkEditor != nullptr) s.artworkEditor->HandleMessage(text);
  if (Contains(text, "main_button_artwork")) EnterArtworkEditor(s);
  if (Contains(text, "artwork_button_back")) LeaveArtworkEditor(s);
  if (IsMessage(text, "EVENT_FIREBALL_ON") && s.table != nullptr) s.table->onAction(TABLE_ACTION_FIRE_BALL, 1);
  if (IsMessage(text, "EVENT_FIREBALL_OFF") && s.table != nullptr) s.table->onAction(TABLE_ACTION_FIRE_BALL, 0);
  if (IsMessage(text, "EVENT_SHAKECAM") && s.table != nullptr) s.table->onAction(TABLE_ACTION_SHAKE_CAMERA, 0);
  if (IsMessage(text, "EVENT_BACK_TO_MENU")) s.m_menuReturn->BackToMenu(s);
  if (IsMessage(text, "EVENT_DEFAULT_CONTROLLER")) s.QueueUIRefresh(UI_REFRESH_DEFAULT_GAMEPAD);
  if (IsMessage(text, "EVENT_DEFAULT_KEYBOARD")) s.QueueUIRefresh(UI_REFRESH_DEFAULT_KEYBOARD);
  QueueCodeOf(s, text, kSliderLooks);
  QueueCodeOf(s, text, kRoomViews);
  if (IsMessage(text, "GET_TABLE_NAME")) PublishTableName(s);
}

// The kinds of game and their starts, the minigame id, the light settings
// and the pauses the system asks for (all answered 0).
bool cMessageGroups::HandleGameFlowMessage(c_pinballtable& s, const char* text) {
  if (IsOneOf(text, kGameKindNames)) {
    s.OnGameKindMessage(text);
    return true;
  }
  if (Contains(text, "miniGameID_")) {
    const std::string whole = text;
    s.GetModes().minigameId = whole.size() > 11 ? whole.substr(11) : std::string();  // from the twelfth character
    return true;
  }
  if (IsMessage(text, "restore_light")) {
    cRoomOptions::RestoreLight(s);
    return true;
  }
  if (IsMessage(text, "save_light")) {
    cRoomOptions::SaveLight(s);
    return true;
  }
  if (IsMessage(text, "STEAM_GameOverlayActivated") || IsMessage(text, "applicationDidEnterBackground") ||
      IsMessage(text, "controllerDisconnected")) {
    s.QueueUIRefresh(UI_REFRESH_OPTIONS_FROM_GAME);  // pause into the in-game options
    return true;
  }
  if (IsOneOf(text, kGameStartNames)) {
    s.OnGameKindMessage(text);
    return true;
  }
  return false;
}

void cMessageGroups::MinigameScore(c_pinballtable& s, const char* digits) {
  errno = 0;
  char* end = nullptr;
  const long score = std::strtol(digits, &end, 10);
  // A rest that is no int is ignored.
  if (end == digits || errno == ERANGE || score < INT_MIN || score > INT_MAX) return;
  const std::string board = s.GetLeaderboardDisplayName(s.GetLeaderboardType());
  GetLocalLeaderboards()->SetBestScore(board, score);
  const int64_t kept = GetLocalLeaderboards()->GetBestScore(board);
  XLog(LOG_INFO, "c_pinballtable", "Minigame score %ld, best %lld on [%s]", score, static_cast<long long>(kept),
       board.c_str());
  if (cDialogBase* best = FindControl("ingame_top_score_level_text", DIALOG_TYPE_TEXT)) {
    static_cast<cDialogText*>(best)->SetTextUtf8("YOUR BEST SCORE\n" + std::to_string(static_cast<int32_t>(kept)));
  }
}

void cMessageGroups::PublishTableName(c_pinballtable& s) {
  if (s.variables == nullptr) return;
  const std::string title = s.GetTableTitle();
  s.variables->Get("currentFullTableName")->SetString(title);
  XLog(LOG_INFO, "c_pinballtable", "Table name [%s]", title.c_str());
  s.variables->Get("currentTableType")->SetString(s.table != nullptr ? s.table->getTableVariant() : std::string());
}

void cMessageGroups::InitArtwork(c_pinballtable& s) {
  if (s.artworkEditor == nullptr) s.artworkEditor = CreateArtworkEditor();
  if (s.artworkEditor == nullptr) return;
  if (s.table != nullptr) {
    // The hooks pass the frame time, which they do not need.
    s.table->hooks.preRenderHook = [screen = &s](double) { screen->OnArtworkLayersHook(0, 0); };
    s.table->hooks.postRenderHook = [screen = &s](double) { screen->OnArtworkCoverHook(0, 0); };
  }
  if (s.table != nullptr) s.artworkEditor->LoadTableArtwork(s.table->getTableId(), s.table.get());
  s.artworkEditor->Update(kEditorStep);
  if (s.variables != nullptr) {
    const std::string saved = s.variables->Get("editorCoinValueSave")->GetString();
    if (saved.size() > 1) s.LoadSavedVariables(saved);
  }
  s.artworkEditor->ResetState();
  s.artworkEditor->ResetView();
  s.artworkEditor->Close();
  s.QueueUIRefresh(UI_REFRESH_GLASS);
}

void c_pinballtable::OnArtworkLayersHook(int32_t, int32_t) { cMessageGroups::OnArtworkLayersHook(*this); }

void cMessageGroups::OnArtworkLayersHook(c_pinballtable& s) {
  if (s.artworkEditor != nullptr && s.artworkEditor->active) s.artworkEditor->DrawLayers();
}

void c_pinballtable::OnArtworkCoverHook(int32_t, int32_t) { cMessageGroups::OnArtworkCoverHook(*this); }

void cMessageGroups::OnArtworkCoverHook(c_pinballtable& s) {
  if (s.artworkEditor != nullptr && s.artworkEditor->active) s.artworkEditor->DrawCover();
}

void cMessageGroups::EnterArtworkEditor(c_pinballtable& s) {
  if (s.artworkEditor == nullptr) return;
  s.artworkEditor->SetupEditCamera();
  s.artworkEditor->active = true;
  s.artworkEditor->OpenPanels();
  s.artworkEditor->ApplyView();
  s.artworkEditor->RefreshCoinLabels();
  s.artworkEditor->CleanPendingLayers();
  s.artworkEditor->Update(kEditorStep);
  if (s.table != nullptr)
    s.table->onAction(TABLE_ACTION_MATERIALS_CHANGED, 0);  // materials again, with the playfield's lightmap
  s.QueueUIRefresh(UI_REFRESH_GLASS);
  XLog(LOG_INFO, "c_pinballtable", "Artwork editor opened.");
}

void cMessageGroups::LeaveArtworkEditor(c_pinballtable& s) {
  if (s.artworkEditor == nullptr) return;
  s.artworkEditor->Close();
  s.artworkEditor->ResetView();
  s.QueueUIRefresh(UI_REFRESH_BACKGROUND_OPTIONS);
  s.artworkEditor->ResetState();
  s.QueueUIRefresh(UI_REFRESH_GLASS);
  XLog(LOG_INFO, "c_pinballtable", "Artwork editor closed.");
}

}  // namespace zqv

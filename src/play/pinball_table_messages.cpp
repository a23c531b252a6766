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
    {"CHANGE_SLIDERS_SMALL", 74},       {"CHANGE_SLIDERS_FULL", 76}, {"CHANGE_SLIDERS_SMALL_MOBILE", 75},
    {"CHANGE_SLIDERS_FULL_MOBILE", 77}, {"CHANGE_SLIDERS_CONT", 78},
};

constexpr sCodeName kRoomViews[] = {
    {"EVENT_BG_DECORATION", 58},   {"EVENT_BG_FLOOR", 59},      {"EVENT_BG_WALL", 60},
    {"EVENT_BG_COUCHE", 61},       {"EVENT_BG_PILLOW", 62},     {"EVENT_BG_PICTURES", 63},
    {"EVENT_BG_CARPET", 64},       {"EVENT_BG_COMODE", 65},     {"EVENT_BG_BALLTYPE", 66},
    {"EVENT_BG_AMBIENCETYPE", 67}, {"EVENT_BG_ENVHUE", 68},     {"EVENT_BG_AMBIENTSOUND", 69},
    {"EVENT_BG_LIGHTS", 70},       {"EVENT_BG_POSTEFFECT", 71}, {"EVENT_BG_GRAPHICS", 72},
    {"EVENT_BG_TABLESKIN", 73},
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

bool c_pinballtable::RunsHere(const char* text) const {
  if (XThreadTask::IsMainThread()) return true;
  if (Contains(text, "load_") || IsMessage(text, "changeNextTableT")) return true;
  return m_loaderThread.load() == std::this_thread::get_id();
}

int c_pinballtable::OnMessage(const char* text) {
  if (text == nullptr) return 1;
  if (!RunsHere(text)) {
    // The main thread's queue keeps the order the messages came in.
    std::shared_ptr<bool> alive = m_alive;
    XThreadTask::RunOnMainThread([this, alive, copy = std::string(text)] {
      if (*alive) HandleMessage(copy.c_str());
    });
    return 0;
  }
  return HandleMessage(text);
}

int c_pinballtable::HandleMessage(const char* text) {
  if (text == nullptr) return 1;
  if (HandleScoreBoardReply(this, text)) return 1;
  if (Contains(text, "minigame_score_")) {
    MinigameScore(text + std::strlen("minigame_score_"));
    return 1;
  }
  if (IsMessage(text, "menuDevicePrefer")) {
    if (variables != nullptr) variables->Get("menuDevicePrefer")->SetInt(menuDevicePrefer == 1 ? 1 : 0);
    return 1;
  }
  if (IsMessage(text, "setMenuDevicePrefer")) {
    menuDevicePrefer = variables != nullptr && variables->Get("menuDevicePrefer")->GetInt() != 0 ? 1 : 0;
    return 1;
  }
  OnCampaignMessage(text);
  if (IsMessage(text, "init_artwork")) {
    InitArtwork();
    return 1;
  }
  if (IsMessage(text, "destroy_artwork")) {
    if (artworkEditor != nullptr) {
      SaveEditorCoins();
      artworkEditor->ResetView();
      artworkEditor->Release();
      delete artworkEditor;
      artworkEditor = nullptr;
    }
    return 1;
  }
  if (IsMessage(text, "save_securecoin")) SaveEditorCoins();
  if (artworkEditor != nullptr) artworkEditor->HandleMessage(text);
  if (Contains(text, "main_button_artwork")) EnterArtworkEditor();
  if (Contains(text, "artwork_button_back")) LeaveArtworkEditor();
  if (IsMessage(text, "EVENT_FIREBALL_ON") && table != nullptr) table->onAction(77, 1);
  if (IsMessage(text, "EVENT_FIREBALL_OFF") && table != nullptr) table->onAction(77, 0);
  if (IsMessage(text, "EVENT_SHAKECAM") && table != nullptr) table->onAction(81, 0);
  if (IsMessage(text, "EVENT_BACK_TO_MENU")) BackToMenu();
  if (IsMessage(text, "EVENT_DEFAULT_CONTROLLER")) QueueUIRefresh(49);
  if (IsMessage(text, "EVENT_DEFAULT_KEYBOARD")) QueueUIRefresh(50);
  QueueCodeOf(*this, text, kSliderLooks);
  QueueCodeOf(*this, text, kRoomViews);
  if (IsMessage(text, "GET_TABLE_NAME")) PublishTableName();

  if (IsOneOf(text, kGameKindNames)) {
    OnGameKindMessage(text);
    return 0;
  }
  if (Contains(text, "miniGameID_")) {
    const std::string whole = text;
    minigameId = whole.size() > 11 ? whole.substr(11) : std::string();  // from the twelfth character
    return 0;
  }
  if (IsMessage(text, "restore_light")) {
    RestoreLight();
    return 0;
  }
  if (IsMessage(text, "save_light")) {
    SaveLight();
    return 0;
  }
  if (IsMessage(text, "STEAM_GameOverlayActivated") || IsMessage(text, "applicationDidEnterBackground") ||
      IsMessage(text, "controllerDisconnected")) {
    QueueUIRefresh(79);  // pause into the in-game options
    return 0;
  }
  if (IsOneOf(text, kGameStartNames)) {
    OnGameKindMessage(text);
    return 0;
  }

  if (Contains(text, "DIALOG")) return OnControlMessage(text);
  if (Contains(text, "load_")) {
    char word[256] = {};
    if (std::sscanf(text, "load_%255s", word) != 1) return 1;  // no id: nothing to load
    tableId = word;
    if (table != nullptr) table->onAction(54, 0);
    LoadTable(std::string(tableId));
    return 1;
  }
  return OnEndOfGameMessage(text);
}

void c_pinballtable::MinigameScore(const char* digits) {
  errno = 0;
  char* end = nullptr;
  const long score = std::strtol(digits, &end, 10);
  // A rest that is no int is ignored.
  if (end == digits || errno == ERANGE || score < INT_MIN || score > INT_MAX) return;
  const std::string board = GetLeaderboardDisplayName(GetLeaderboardType());
  GetLocalLeaderboards()->SetBestScore(board, score);
  const int64_t kept = GetLocalLeaderboards()->GetBestScore(board);
  XLog(LOG_INFO, "c_pinballtable", "Minigame score %ld, best %lld on [%s]", score, static_cast<long long>(kept),
       board.c_str());
  if (cDialogBase* best = FindControl("ingame_top_score_level_text", DIALOG_TYPE_TEXT)) {
    static_cast<cDialogText*>(best)->SetTextUtf8("YOUR BEST SCORE\n" + std::to_string(static_cast<int32_t>(kept)));
  }
}

void c_pinballtable::PublishTableName() {
  if (variables == nullptr) return;
  const std::string title = GetTableTitle();
  variables->Get("currentFullTableName")->SetString(title);
  XLog(LOG_INFO, "c_pinballtable", "Table name [%s]", title.c_str());
  variables->Get("currentTableType")->SetString(table != nullptr ? table->getTableVariant() : std::string());
}

void c_pinballtable::InitArtwork() {
  if (artworkEditor == nullptr) artworkEditor = CreateArtworkEditor();
  if (artworkEditor == nullptr) return;
  if (table != nullptr) {
    // The hooks pass the frame time, which they do not need.
    table->preRenderHook = [this](double) { OnArtworkLayersHook(0, 0); };
    table->postRenderHook = [this](double) { OnArtworkCoverHook(0, 0); };
  }
  if (table != nullptr) artworkEditor->LoadTableArtwork(table->getTableId(), table.get());
  artworkEditor->Update(kEditorStep);
  if (variables != nullptr) {
    const std::string saved = variables->Get("editorCoinValueSave")->GetString();
    if (saved.size() > 1) LoadSavedVariables(saved);
  }
  artworkEditor->ResetState();
  artworkEditor->ResetView();
  artworkEditor->Close();
  QueueUIRefresh(89);
}

void c_pinballtable::OnArtworkLayersHook(int32_t, int32_t) {
  if (artworkEditor != nullptr && artworkEditor->active) artworkEditor->DrawLayers();
}

void c_pinballtable::OnArtworkCoverHook(int32_t, int32_t) {
  if (artworkEditor != nullptr && artworkEditor->active) artworkEditor->DrawCover();
}

void c_pinballtable::EnterArtworkEditor() {
  if (artworkEditor == nullptr) return;
  artworkEditor->SetupEditCamera();
  artworkEditor->active = true;
  artworkEditor->OpenPanels();
  artworkEditor->ApplyView();
  artworkEditor->RefreshCoinLabels();
  artworkEditor->CleanPendingLayers();
  artworkEditor->Update(kEditorStep);
  if (table != nullptr) table->onAction(74, 0);  // materials again, with the playfield's lightmap
  QueueUIRefresh(89);
  XLog(LOG_INFO, "c_pinballtable", "Artwork editor opened.");
}

void c_pinballtable::LeaveArtworkEditor() {
  if (artworkEditor == nullptr) return;
  artworkEditor->Close();
  artworkEditor->ResetView();
  QueueUIRefresh(82);
  artworkEditor->ResetState();
  QueueUIRefresh(89);
  XLog(LOG_INFO, "c_pinballtable", "Artwork editor closed.");
}

}  // namespace zqv

// The end of a game: the campaign statistics added once, the turn test of
// "end_game", and the results window filled with one column per player
// (classic and 90-second games, ranked) or one column of the mode's counts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dmd/dmd.h"
#include "kernel/debug.h"
#include "kernel/number_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/leaderboard_store.h"
#include "online/play_leaderboards.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/play_links.h"
#include "script/event_base.h"
#include "script/script_rewind.h"
#include "table/table.h"
#include "tablephy/rewind_ring.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_events.h"
#include "ui/input/dialog_navigation.h"

namespace zqv {

namespace {

constexpr int32_t kResultRows = 12;
constexpr const char* kFirstRow = "#394264";
constexpr const char* kSecondRow = "#2f3652";

void FadeControl(const char* name, bool visible) {
  if (cDialogBase* control = FindControl(name)) DialogEffects().AddVisible(control, visible, true);
}

void Focus(const char* name) {
  if (cDialogBase* control = FindControl(name)) SetKeyFocus(control);
}

void SetText(const std::string& name, const std::string& text) {
  if (cDialogBase* control = FindControl(name.c_str(), DIALOG_TYPE_TEXT)) control->SetTextUtf8(text);
}

void AddRow(sResultPlayer& rows, const std::string& label, const std::string& value, const char* colour) {
  rows.labels.push_back(label);
  rows.values.push_back(value);
  rows.borders.push_back(colour);
}

std::string Cell(const char* pattern, int32_t row, int32_t column) {
  char name[64];
  std::snprintf(name, sizeof(name), pattern, row, column);
  return name;
}

// Column 1..4; rows past the list are blank and transparent.
void WriteColumn(const sResultPlayer& rows, int32_t column) {
  for (int32_t row = 1; row <= kResultRows; ++row) {
    const size_t i = static_cast<size_t>(row - 1);
    const bool used = i < rows.labels.size();
    SetText(Cell("result_text%02d_player%02d", row, column), used ? rows.labels[i] : std::string());
    SetText(Cell("result_score%02d_player%02d", row, column), used ? rows.values[i] : std::string());
    if (cDialogBase* border = FindControl(Cell("result_border%02d_player%02d", row, column).c_str())) {
      border->SetColorText(used ? rows.borders[i] : std::string("#00000000"));
    }
  }
}

// The player check boxes for players 0..last, and the radio run through
// its change handling so that it ends on the first column.
void ShowPlayerColumns(int32_t last, bool enableRadio) {
  for (int32_t i = 0; i < 4; ++i) ShowControl(Cell("player_show_%02d", i + 1, 0).c_str(), last >= i);
  if (cDialogBase* radio = FindControl("player_show_bar_radio", DIALOG_TYPE_RADIOPANEL)) {
    radio->SetEnable(enableRadio);
    auto* panel = static_cast<cDialogRadioPanel*>(radio);
    panel->SetIndex(4, true, false);
    panel->SetIndex(0, true, false);
  }
}

}  // namespace

std::string c_pinballtable::ResultDistanceText(float distance) {
  return FormatFloat(distance / 100.0f, 0, '0', 2) + " Meter";
}

std::string c_pinballtable::ResultTimeText(float seconds) {
  const int64_t minutes = static_cast<int64_t>(std::floor(seconds / 60.0f));
  const int64_t rest = static_cast<int64_t>(seconds) % 60;
  char text[48];
  std::snprintf(text, sizeof(text), "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
  return text;
}

std::string c_pinballtable::ResultRankText(int32_t rank) {
  static constexpr const char* kRanks[] = {"1st\n", "2nd\n", "3rd\n", "4th\n"};
  return rank >= 0 && rank < 4 ? kRanks[rank] : std::string();
}

int64_t c_pinballtable::GetResultBallScore(int32_t ball) {
  cDMD* display = GetTableDmd();
  return display != nullptr ? display->GetBallScore(ball) : 0;
}

int64_t c_pinballtable::GetGlobalBestScore() {
  return leaderboardBestScore != nullptr ? leaderboardBestScore->bestScore : 0;
}

bool c_pinballtable::SubmitLocalScore(const std::string& board, int64_t score) {
  return GetLocalLeaderboards()->SetBestScore(board, score);
}

void c_pinballtable::StartTournamentUpload(int64_t total) {
  if (leaderboardUploadReplay == nullptr) return;
  leaderboardUploadReplay->score = total;
  leaderboardUploadReplay->SetReplayName("test1");
  std::vector<uint8_t> replay;
  if (table != nullptr && table->replayRing != nullptr) table->replayRing->serialize(replay);
  leaderboardUploadReplay->SetReplayData(replay);
  ShowControl("result_buttons", false);
  ShowControl("result_label", true);
  leaderboardUploadReplay->Find("Tournament4");
}

float c_pinballtable::PlayerDistance(int32_t player) const {
  if (table == nullptr || player < 0 || player >= kPlayers) return 0.0f;
  return table->playerBallDistance[static_cast<size_t>(player)].get();
}

float c_pinballtable::PlayerPlayTime(int32_t player) const {
  if (table == nullptr || player < 0 || player >= kPlayers) return 0.0f;
  return table->playerPlayTime[static_cast<size_t>(player)].get();
}

int c_pinballtable::OnEndOfGameMessage(const char* text) {
  if (text == nullptr) return 0;
  if (IsMessage(text, "check_stat")) {
    CheckStat();
  } else if (IsMessage(text, "end_game")) {
    return EndGame();
  } else if (IsMessage(text, "instant_end_game")) {
    InstantEndGame();
  }
  return 0;
}

void c_pinballtable::CheckStat() {
  if (variables == nullptr || variables->Get("stat_added")->GetInt() != 0) return;
  if (campaignMode != 0) {
    cVariable* distance = variables->Get("campaign_distance");
    distance->SetFloat(distance->GetFloat() + PlayerDistance(0) / 100.0f);
    cVariable* time = variables->Get("campaign_time");
    time->SetFloat(time->GetFloat() + variables->Get("current_time")->GetFloat());
  }
  variables->Get("stat_added")->SetInt(1);
}

int c_pinballtable::EndGame() {
  if (variables != nullptr && variables->Get("playerNumber")->GetInt() != variables->Get("currentPlayer")->GetInt()) {
    return 1;  // not the last player's turn: the turn passes on
  }
  if (table != nullptr && table->script != nullptr) {
    if (cScriptRecord* ring = table->script->getScriptRecord()) {
      if (XMLEventBase_ReWind* entry = ring->getCurrentEntry()) entry->capture(table->script, variables);
    }
  }
  SendToSelf("instant_end_game");
  return 0;
}

void c_pinballtable::CloseInGameMenus() {
  cDialogBase* menu = FindControl("ingame_menu");
  if (menu == nullptr || !menu->IsVisibleInTree() || variables == nullptr) return;
  cVariable* back = variables->Get("MENU_BACK_BUTTON");
  for (;;) {
    const std::string name = back->GetString();
    if (name.empty() || name == "ingame_button_exit") break;
    cDialogBase* button = FindControl(name.c_str(), DIALOG_TYPE_BUTTON);
    if (button == nullptr) break;
    PressControl(button);
    std::deque<std::string>& messages = DialogMessageQueue();
    while (!messages.empty()) {
      const std::string message = messages.front();
      messages.pop_front();
      OnMessage(message.c_str());
    }
    DrainUIRefreshQueue();
    // A page whose back press leaves the name as it was would loop forever.
    if (back->GetString() == name) break;
  }
  ShowControl("menu_ingame_bottom", false);
}

void c_pinballtable::InstantEndGame() {
  OpenResultWindow();
  const int32_t mode = variables != nullptr ? variables->Get("options_gamemod_2")->GetInt() : 0;
  ShowResultButtons(mode);
  StopGameRecord();
  const int32_t last = variables != nullptr ? variables->Get("playerNumber")->GetInt() : 0;
  vrPanelIndex = -2;
  vrPanelItem = 0;
  vrPanelState = 1;
  SetText("result_table_name", GetTableTitle());
  std::string modeName = GetLeaderboardNameKey(GetLeaderboardType());
  std::replace(modeName.begin(), modeName.end(), '\n', ' ');
  SetText("result_table_mode", modeName);
  if (variables != nullptr) variables->Get("ingame")->SetInt(0);

  const bool newBest = mode == 0 || mode == 6 ? FillPlayerResults(last) : FillModeResults(mode, last);
  ResetAfterResults(newBest);
}

// The result window over the faded game, its buttons all hidden.
void c_pinballtable::OpenResultWindow() {
  if (networkMode != 0) {
    CloseInGameMenus();
  } else {
    for (int32_t i = 0; i < kPlayers; ++i) playerName[static_cast<size_t>(i)] = "PLAYER " + std::to_string(i + 1);
  }
  for (const char* name :
       {"ingame_result_replay", "ingame_result_continue", "ingame_result_exit", "ingame_result_exit_mp",
        "ingame_result_leaderboard", "ingame_result_exit_campaign", "ingame_result_campaign_window"}) {
    ShowControl(name, false);
  }
  ShowControl("ingame_result_window", true);
  ShowControl("ingame_result_window_head", true);
  ShowControl("ingame_menu", false);
  ShowControl("ingame_result_upload_failed_window", false);
  SendToSelf("check_stat");
  FadeControl("ingame_exlusive", false);
  FadeControl("ingame", false);
  FadeControl("result_menu", true);
}

// The buttons of the game's kind, the focus on its way out.
void c_pinballtable::ShowResultButtons(int32_t mode) {
  if (campaignMode != 0) {
    ShowCampaignResult(mode);
  } else if (networkMode != 0) {
    ShowControl("ingame_result_exit_mp", true);
    Focus("ingame_result_exit_mp");
  } else if (tournamentMode != 0 || replayMode != 0) {
    ShowControl("ingame_result_exit", true);
    Focus("ingame_result_exit");
  } else {
    for (const char* name : {"ingame_result_leaderboard", "ingame_result_replay", "ingame_result_continue"}) {
      ShowControl(name, true);
    }
    Focus("ingame_result_continue");
  }
  ShowControl("result_buttons", true);
  ShowControl("result_label", false);
}

// A campaign's own window: won when every mission of the mode succeeded.
void c_pinballtable::ShowCampaignResult(int32_t mode) {
  ShowControl("campaign_lose", false);
  ShowControl("campaign_win", false);
  const std::vector<int32_t>* list = MissionList(mode);
  const int32_t missions = list != nullptr ? static_cast<int32_t>(list->size()) : 0;
  const bool won = variables != nullptr && variables->Get("missionSuccess")->GetInt() == missions;
  XMLEventBase* script = table != nullptr ? table->script : nullptr;
  if (won) {
    if (script != nullptr) script->callEvent("mission_sound_end", nullptr, nullptr);
    ShowControl("campaign_win", true);
    SendToSelf("CampaignGameComplete");
  } else {
    if (script != nullptr) script->callEvent("mission_lost_sound", nullptr, nullptr);
    ShowControl("ingame_result_replay", true);
    ShowControl("campaign_lose", true);
  }
  ShowControl("ingame_result_exit_campaign", true);
  ShowControl("ingame_result_campaign_window", true);
  ShowControl("ingame_result_window", false);
  ShowControl("ingame_result_window_head", false);
  Focus("ingame_result_exit_campaign");
}

// The physics record stops; the final network turn's last chunks and its
// end go to the others.
void c_pinballtable::StopGameRecord() {
  if (table != nullptr) {
    if (tournamentMode != 0) table->onAction(TABLE_ACTION_REPLAY_STOP, 0);
    if (replayMode != 0) table->onAction(TABLE_ACTION_REPLAY_LIVE, 0);
    if (networkMode != 0) table->onAction(TABLE_ACTION_REPLAY_LIVE, 0);
  }
  if (networkMode != 0 && variables != nullptr && GetLocalPlayerIndex() >= 0 &&
      variables->Get("currentPlayer")->GetInt() == GetLocalPlayerIndex()) {
    EndLocalNetworkTurn();
  }
}

// The back button of the result window (none while a new best waits for
// its name), the game's variables and the balls reset.
void c_pinballtable::ResetAfterResults(bool newBest) {
  const char* backButton = campaignMode != 0                        ? "ingame_result_exit_campaign"
                           : networkMode != 0                       ? "ingame_result_exit_mp"
                           : tournamentMode != 0 || replayMode != 0 ? "ingame_result_exit"
                                                                    : "ingame_result_continue";
  if (variables != nullptr) {
    variables->Get("MENU_BACK_BUTTON_RESULT")->SetString(backButton);
    variables->Get("MENU_BACK_BUTTON")->SetString(newBest ? std::string() : std::string(backButton));
    variables->Get("launchBall")->SetInt(-1);
    variables->Get("eNewGameDalay")->SetInt(1);
    variables->Get("GAMEMODE_TIMER")->SetInt(0);
    variables->Get("missionSuccess")->SetInt(0);
    variables->Get("missionPoint")->SetInt(0);
  }
  if (table != nullptr) table->resetBalls();
  QueueUIRefresh(UI_REFRESH_PAGE_BACK);
}

bool c_pinballtable::FillModeResults(int32_t mode, int32_t last) {
  const std::string separator = variables != nullptr ? variables->Get("options_dmd_separator")->GetString() : "";
  auto number = [&separator](int64_t value) { return FormatNumberGrouped(value, 0, separator); };
  auto var = [this](const char* name) { return variables->Get(name); };
  const int64_t localBest = GetLocalBestScore();
  const int64_t globalBest = GetGlobalBestScore();
  sResultPlayer rows;
  if (variables != nullptr) {
    if (mode == 7) {
      AddRow(rows, "COMPLETED TABLES", number(var("missionSuccess")->GetInt()), kFirstRow);
      AddRow(rows, "STORY SCORE", number(var("missionPoint")->GetInt()), kSecondRow);
      if (var("missionSuccess")->GetInt() >= 41) {
        const int32_t bonus = var("eBall")->GetInt() * 100;
        AddRow(rows, "BONUS BALL SCORE", number(bonus), kFirstRow);
        var("missionPoint")->Add(bonus);
      }
      AddRow(rows, "TOTAL SCORE", number(var("missionPoint")->GetInt()), "#83c81b");
    } else if (mode != 10) {
      AddRow(rows, "TOTAL SCORE", number(var("missionPoint")->GetInt()), "#83c81b");
    }
  }
  AddRow(rows, "BALL DISTANCE", ResultDistanceText(PlayerDistance(0)), "#1f5580");
  AddRow(rows, "CURRENT GAMEPLAY TIME", ResultTimeText(PlayerPlayTime(0)), "#04abff");
  AddRow(rows, "YOUR BEST SCORE", number(localBest), "#455e3c");
  AddRow(rows, "GLOBAL BEST SCORE", number(globalBest), "#ee6383");
  WriteColumn(rows, 1);
  ShowPlayerColumns(last, false);

  bool newBest = false;
  const int64_t points = variables != nullptr ? var("missionPoint")->GetInt() : 0;
  const std::string board = variables != nullptr ? var("LEADERBOARD_TYPE_UPLOAD")->GetString() : "";
  if (localBest < points && SubmitLocalScore(board, points)) {
    ShowControl("result_buttons", false);
    ShowControl("result_label", true);
    newBest = true;
  }
  if (table != nullptr) table->onAction(TABLE_ACTION_MISSION, 0);
  return newBest;
}

bool c_pinballtable::FillPlayerResults(int32_t last) {
  const std::string separator = variables != nullptr ? variables->Get("options_dmd_separator")->GetString() : "";
  const int64_t localBest = GetLocalBestScore();
  const int64_t globalBest = GetGlobalBestScore();
  std::vector<sResultPlayer> records = CollectPlayerResults(last, separator, localBest, globalBest);
  std::sort(records.begin(), records.end(), CompareTotals);

  const int32_t local = GetLocalPlayerIndex();
  ShowPlayerRanking(records, local);
  ShowPlayerColumns(last, last != 0);

  const sResultPlayer* selected = records.empty() ? nullptr : &records.front();
  if (networkMode != 0) {
    for (const sResultPlayer& record : records) {
      if (record.player == local) selected = &record;
    }
  }
  if (selected == nullptr || replayMode != 0) return false;
  return SubmitPlayerBest(*selected, localBest);
}

// Each player's rows, from that player's slot of the script record.
std::vector<sResultPlayer> c_pinballtable::CollectPlayerResults(int32_t last, const std::string& separator,
                                                                int64_t localBest, int64_t globalBest) {
  auto number = [&separator](int64_t value) { return FormatNumberGrouped(value, 0, separator); };
  const bool zombie = table != nullptr && table->getTableVariant() == "zombie";
  const bool gameTimeBonus = HasGameTimeBonus();
  cScriptRecord* ring = table != nullptr && table->script != nullptr ? table->script->getScriptRecord() : nullptr;

  std::vector<sResultPlayer> records;
  const int32_t players = std::clamp(last, 0, kPlayers - 1);
  for (int32_t p = 0; p <= players; ++p) {
    if (ring != nullptr) {
      ring->setFrame(p);
      if (XMLEventBase_ReWind* entry = ring->getCurrentEntry()) entry->restore();
    }
    sResultPlayer record;
    record.player = p;
    const int32_t ballsPlayed = variables != nullptr ? variables->Get("eBall")->GetInt() : 0;
    const int32_t regular = 3 + (variables != nullptr ? variables->Get("bonus_ball")->GetInt() : 0);
    if (!zombie && ballsPlayed >= 1) {
      bool first = true;
      for (int32_t ball = 1; ball <= ballsPlayed; ++ball) {
        const char* colour = first ? kFirstRow : kSecondRow;
        if (ball == regular + 1) {
          if (gameTimeBonus) AddRow(record, "GAME TIME BONUS", number(GetResultBallScore(ball)), colour);
          break;
        }
        AddRow(record, "BALL " + std::to_string(ball), number(GetResultBallScore(ball)), colour);
        first = !first;
      }
    }
    record.total = GetResultBallScore(0);
    AddRow(record, "TOTAL SCORE", number(record.total), "#83c81b");
    AddRow(record, "BALL DISTANCE", ResultDistanceText(PlayerDistance(p)), "#1f5580");
    AddRow(record, "CURRENT GAMEPLAY TIME", ResultTimeText(PlayerPlayTime(p)), "#04abff");
    AddRow(record, "YOUR BEST SCORE", number(localBest), "#455e3c");
    AddRow(record, "GLOBAL BEST SCORE", number(globalBest), "#ee6383");
    records.push_back(std::move(record));
  }
  return records;
}

// The columns in rank order, each headed by its rank and player name (the
// local player's marked).
void c_pinballtable::ShowPlayerRanking(const std::vector<sResultPlayer>& records, int32_t local) {
  for (size_t rank = 0; rank < records.size(); ++rank) {
    const sResultPlayer& record = records[rank];
    const int32_t column = static_cast<int32_t>(rank) + 1;
    std::string label = ResultRankText(static_cast<int32_t>(rank));
    if (record.player == local) label += "^4";
    label += playerName[static_cast<size_t>(record.player)];
    if (cDialogBase* box = FindControl(Cell("player_show_%02d", column, 0).c_str(), DIALOG_TYPE_CHECKBOX)) {
      if (cDialogText* text = static_cast<cDialogCheckbox*>(box)->GetLabel()) text->SetTextUtf8(label);
    }
    XLog(LOG_INFO, "c_pinballtable", "Result %d: %s, total %lld", column,
         playerName[static_cast<size_t>(record.player)].c_str(), static_cast<long long>(record.total));
    WriteColumn(record, column);
  }
}

// A total over the local best is submitted (a tournament's is uploaded);
// the artwork editor's coins grow by it. True: a new best waits for its name.
bool c_pinballtable::SubmitPlayerBest(const sResultPlayer& selected, int64_t localBest) {
  bool newBest = false;
  if (localBest < selected.total) {
    if (tournamentMode != 0) {
      // Not a personal best: the upload's answer brings the buttons back.
      StartTournamentUpload(selected.total);
    } else {
      const std::string board = variables != nullptr ? variables->Get("LEADERBOARD_TYPE_UPLOAD")->GetString() : "";
      if (SubmitLocalScore(board, selected.total)) {
        ShowControl("result_buttons", false);
        ShowControl("result_label", true);
        newBest = true;
      }
    }
  }
  if (artworkEditor != nullptr && variables != nullptr) {
    cVariable* coins = variables->Get("editorCoinValue");
    coins->SetFloat(coins->GetFloat() + static_cast<float>(selected.total));
    SaveEditorCoins();
    artworkEditor->RefreshCoinLabels();
  }
  return newBest;
}

}  // namespace zqv

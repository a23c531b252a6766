// The play screen's end of a game (internal/game_results.h).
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
#include "play/internal/game_kinds.h"
#include "play/internal/game_modes.h"
#include "play/internal/game_results.h"
#include "play/internal/network_turns.h"
#include "play/internal/store_leaderboards.h"
#include "play/internal/vr_menu_panel.h"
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

int64_t c_pinballtable::GetResultBallScore(int32_t ball) { return cGameResults::GetResultBallScore(*this, ball); }

int64_t cGameResults::GetResultBallScore(const c_pinballtable& s, int32_t ball) {
  cDMD* display = s.GetTableDmd();
  return display != nullptr ? display->GetBallScore(ball) : 0;
}

int64_t c_pinballtable::GetGlobalBestScore() { return m_leaderboards->BestScore(); }

bool c_pinballtable::SubmitLocalScore(const std::string& board, int64_t score) {
  return GetLocalLeaderboards()->SetBestScore(board, score);
}

int c_pinballtable::OnEndOfGameMessage(const char* text) { return cGameResults::OnEndOfGameMessage(*this, text); }

int cGameResults::OnEndOfGameMessage(c_pinballtable& s, const char* text) {
  if (text == nullptr) return 0;
  if (IsMessage(text, "check_stat")) {
    cGameResults::CheckStat(s);
  } else if (IsMessage(text, "end_game")) {
    return cGameResults::EndGame(s);
  } else if (IsMessage(text, "instant_end_game")) {
    cGameResults::InstantEndGame(s);
  }
  return 0;
}

std::string cGameResults::ResultDistanceText(float distance) {
  return FormatFloat(distance / 100.0f, 0, '0', 2) + " Meter";
}

std::string cGameResults::ResultTimeText(float seconds) {
  const int64_t minutes = static_cast<int64_t>(std::floor(seconds / 60.0f));
  const int64_t rest = static_cast<int64_t>(seconds) % 60;
  char text[48];
  std::snprintf(text, sizeof(text), "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
  return text;
}

std::string cGameResults::ResultRankText(int32_t rank) {
  static constexpr const char* kRanks[] = {"1st\n", "2nd\n", "3rd\n", "4th\n"};
  return rank >= 0 && rank < 4 ? kRanks[rank] : std::string();
}

void cGameResults::StartTournamentUpload(c_pinballtable& s, int64_t total) {
  if (s.GetLeaderboards().leaderboardUploadReplay == nullptr) return;
  s.GetLeaderboards().leaderboardUploadReplay->score = total;
  s.GetLeaderboards().leaderboardUploadReplay->SetReplayName("test1");
  std::vector<uint8_t> replay;
  if (s.table != nullptr && s.table->replayRing != nullptr) s.table->replayRing->serialize(replay);
  s.GetLeaderboards().leaderboardUploadReplay->SetReplayData(replay);
  ShowControl("result_buttons", false);
  ShowControl("result_label", true);
  s.GetLeaderboards().leaderboardUploadReplay->Find("Tournament4");
}

float cGameResults::PlayerDistance(const c_pinballtable& s, int32_t player) {
  if (s.table == nullptr || player < 0 || player >= c_pinballtable::kPlayers) return 0.0f;
  return s.table->playerSums.BallDistance(player);
}

float cGameResults::PlayerPlayTime(const c_pinballtable& s, int32_t player) {
  if (s.table == nullptr || player < 0 || player >= c_pinballtable::kPlayers) return 0.0f;
  return s.table->playerSums.PlayTime(player);
}

void cGameResults::CheckStat(c_pinballtable& s) {
  if (s.variables == nullptr || s.variables->Get("stat_added")->GetInt() != 0) return;
  if (s.GetModes().campaignMode != 0) {
    cVariable* distance = s.variables->Get("campaign_distance");
    distance->SetFloat(distance->GetFloat() + PlayerDistance(s, 0) / 100.0f);
    cVariable* time = s.variables->Get("campaign_time");
    time->SetFloat(time->GetFloat() + s.variables->Get("current_time")->GetFloat());
  }
  s.variables->Get("stat_added")->SetInt(1);
}

int cGameResults::EndGame(c_pinballtable& s) {
  if (s.variables != nullptr &&
      s.variables->Get("playerNumber")->GetInt() != s.variables->Get("currentPlayer")->GetInt()) {
    return 1;  // not the last player's turn: the turn passes on
  }
  if (s.table != nullptr && s.table->script != nullptr) {
    if (cScriptRecord* ring = s.table->script->getScriptRecord()) {
      if (XMLEventBase_ReWind* entry = ring->getCurrentEntry()) entry->capture(s.table->script, s.variables);
    }
  }
  s.SendToSelf("instant_end_game");
  return 0;
}

void cGameResults::CloseInGameMenus(c_pinballtable& s) {
  cDialogBase* menu = FindControl("ingame_menu");
  if (menu == nullptr || !menu->IsVisibleInTree() || s.variables == nullptr) return;
  cVariable* back = s.variables->Get("MENU_BACK_BUTTON");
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
      s.OnMessage(message.c_str());
    }
    s.DrainUIRefreshQueue();
    // A page whose back press leaves the name as it was would loop forever.
    if (back->GetString() == name) break;
  }
  ShowControl("menu_ingame_bottom", false);
}

void cGameResults::InstantEndGame(c_pinballtable& s) {
  OpenResultWindow(s);
  const int32_t mode = s.variables != nullptr ? s.variables->Get("options_gamemod_2")->GetInt() : 0;
  ShowResultButtons(s, mode);
  StopGameRecord(s);
  const int32_t last = s.variables != nullptr ? s.variables->Get("playerNumber")->GetInt() : 0;
  s.GetVRMenuPanel().vrPanelIndex = -2;
  s.GetVRMenuPanel().vrPanelItem = 0;
  s.GetVRMenuPanel().vrPanelState = 1;
  SetText("result_table_name", s.GetTableTitle());
  std::string modeName = c_pinballtable::GetLeaderboardNameKey(s.GetLeaderboardType());
  std::replace(modeName.begin(), modeName.end(), '\n', ' ');
  SetText("result_table_mode", modeName);
  if (s.variables != nullptr) s.variables->Get("ingame")->SetInt(0);

  const bool newBest = mode == 0 || mode == 6 ? FillPlayerResults(s, last) : FillModeResults(s, mode, last);
  ResetAfterResults(s, newBest);
}

// The result window over the faded game, its buttons all hidden.
void cGameResults::OpenResultWindow(c_pinballtable& s) {
  if (s.GetModes().networkMode != 0) {
    CloseInGameMenus(s);
  } else {
    for (int32_t i = 0; i < c_pinballtable::kPlayers; ++i)
      s.playerName[static_cast<size_t>(i)] = "PLAYER " + std::to_string(i + 1);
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
  s.SendToSelf("check_stat");
  FadeControl("ingame_exlusive", false);
  FadeControl("ingame", false);
  FadeControl("result_menu", true);
}

// The buttons of the game's kind, the focus on its way out.
void cGameResults::ShowResultButtons(c_pinballtable& s, int32_t mode) {
  if (s.GetModes().campaignMode != 0) {
    ShowCampaignResult(s, mode);
  } else if (s.GetModes().networkMode != 0) {
    ShowControl("ingame_result_exit_mp", true);
    Focus("ingame_result_exit_mp");
  } else if (s.GetModes().tournamentMode != 0 || s.GetModes().replayMode != 0) {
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
void cGameResults::ShowCampaignResult(c_pinballtable& s, int32_t mode) {
  ShowControl("campaign_lose", false);
  ShowControl("campaign_win", false);
  const std::vector<int32_t>* list = cGameKinds::MissionList(s, mode);
  const int32_t missions = list != nullptr ? static_cast<int32_t>(list->size()) : 0;
  const bool won = s.variables != nullptr && s.variables->Get("missionSuccess")->GetInt() == missions;
  XMLEventBase* script = s.table != nullptr ? s.table->script : nullptr;
  if (won) {
    if (script != nullptr) script->callEvent("mission_sound_end", nullptr, nullptr);
    ShowControl("campaign_win", true);
    s.SendToSelf("CampaignGameComplete");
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
void cGameResults::StopGameRecord(c_pinballtable& s) {
  if (s.table != nullptr) {
    if (s.GetModes().tournamentMode != 0) s.table->onAction(TABLE_ACTION_REPLAY_STOP, 0);
    if (s.GetModes().replayMode != 0) s.table->onAction(TABLE_ACTION_REPLAY_LIVE, 0);
    if (s.GetModes().networkMode != 0) s.table->onAction(TABLE_ACTION_REPLAY_LIVE, 0);
  }
  if (s.GetModes().networkMode != 0 && s.variables != nullptr && s.GetLocalPlayerIndex() >= 0 &&
      s.variables->Get("currentPlayer")->GetInt() == s.GetLocalPlayerIndex()) {
    cNetworkTurns::EndLocalNetworkTurn(s);
  }
}

// The back button of the result window (none while a new best waits for
// its name), the game's variables and the balls reset.
void cGameResults::ResetAfterResults(c_pinballtable& s, bool newBest) {
  const char* backButton = s.GetModes().campaignMode != 0  ? "ingame_result_exit_campaign"
                           : s.GetModes().networkMode != 0 ? "ingame_result_exit_mp"
                           : s.GetModes().tournamentMode != 0 || s.GetModes().replayMode != 0
                               ? "ingame_result_exit"
                               : "ingame_result_continue";
  if (s.variables != nullptr) {
    s.variables->Get("MENU_BACK_BUTTON_RESULT")->SetString(backButton);
    s.variables->Get("MENU_BACK_BUTTON")->SetString(newBest ? std::string() : std::string(backButton));
    s.variables->Get("launchBall")->SetInt(-1);
    s.variables->Get("eNewGameDalay")->SetInt(1);
    s.variables->Get("GAMEMODE_TIMER")->SetInt(0);
    s.variables->Get("missionSuccess")->SetInt(0);
    s.variables->Get("missionPoint")->SetInt(0);
  }
  if (s.table != nullptr) s.table->resetBalls();
  s.QueueUIRefresh(UI_REFRESH_PAGE_BACK);
}

bool cGameResults::FillModeResults(c_pinballtable& s, int32_t mode, int32_t last) {
  const std::string separator = s.variables != nullptr ? s.variables->Get("options_dmd_separator")->GetString() : "";
  auto number = [&separator](int64_t value) { return FormatNumberGrouped(value, 0, separator); };
  auto var = [&s](const char* name) { return s.variables->Get(name); };
  const int64_t localBest = s.GetLocalBestScore();
  const int64_t globalBest = s.GetGlobalBestScore();
  sResultPlayer rows;
  if (s.variables != nullptr) {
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
  AddRow(rows, "BALL DISTANCE", ResultDistanceText(PlayerDistance(s, 0)), "#1f5580");
  AddRow(rows, "CURRENT GAMEPLAY TIME", ResultTimeText(PlayerPlayTime(s, 0)), "#04abff");
  AddRow(rows, "YOUR BEST SCORE", number(localBest), "#455e3c");
  AddRow(rows, "GLOBAL BEST SCORE", number(globalBest), "#ee6383");
  WriteColumn(rows, 1);
  ShowPlayerColumns(last, false);

  bool newBest = false;
  const int64_t points = s.variables != nullptr ? var("missionPoint")->GetInt() : 0;
  const std::string board = s.variables != nullptr ? var("LEADERBOARD_TYPE_UPLOAD")->GetString() : "";
  if (localBest < points && s.SubmitLocalScore(board, points)) {
    ShowControl("result_buttons", false);
    ShowControl("result_label", true);
    newBest = true;
  }
  if (s.table != nullptr) s.table->onAction(TABLE_ACTION_MISSION, 0);
  return newBest;
}

bool cGameResults::FillPlayerResults(c_pinballtable& s, int32_t last) {
  const std::string separator = s.variables != nullptr ? s.variables->Get("options_dmd_separator")->GetString() : "";
  const int64_t localBest = s.GetLocalBestScore();
  const int64_t globalBest = s.GetGlobalBestScore();
  std::vector<sResultPlayer> records = CollectPlayerResults(s, last, separator, localBest, globalBest);
  std::sort(records.begin(), records.end(), c_pinballtable::CompareTotals);

  const int32_t local = s.GetLocalPlayerIndex();
  ShowPlayerRanking(s, records, local);
  ShowPlayerColumns(last, last != 0);

  const sResultPlayer* selected = records.empty() ? nullptr : &records.front();
  if (s.GetModes().networkMode != 0) {
    for (const sResultPlayer& record : records) {
      if (record.player == local) selected = &record;
    }
  }
  if (selected == nullptr || s.GetModes().replayMode != 0) return false;
  return SubmitPlayerBest(s, *selected, localBest);
}

// Each player's rows, from that player's slot of the script record.
std::vector<sResultPlayer> cGameResults::CollectPlayerResults(c_pinballtable& s, int32_t last,
                                                              const std::string& separator, int64_t localBest,
                                                              int64_t globalBest) {
  auto number = [&separator](int64_t value) { return FormatNumberGrouped(value, 0, separator); };
  const bool zombie = s.table != nullptr && s.table->getTableVariant() == "zombie";
  const bool gameTimeBonus = s.HasGameTimeBonus();
  cScriptRecord* ring = s.table != nullptr && s.table->script != nullptr ? s.table->script->getScriptRecord() : nullptr;

  std::vector<sResultPlayer> records;
  const int32_t players = std::clamp(last, 0, c_pinballtable::kPlayers - 1);
  for (int32_t p = 0; p <= players; ++p) {
    if (ring != nullptr) {
      ring->setFrame(p);
      if (XMLEventBase_ReWind* entry = ring->getCurrentEntry()) entry->restore();
    }
    sResultPlayer record;
    record.player = p;
    const int32_t ballsPlayed = s.variables != nullptr ? s.variables->Get("eBall")->GetInt() : 0;
    const int32_t regular = 3 + (s.variables != nullptr ? s.variables->Get("bonus_ball")->GetInt() : 0);
    if (!zombie && ballsPlayed >= 1) {
      bool first = true;
      for (int32_t ball = 1; ball <= ballsPlayed; ++ball) {
        const char* colour = first ? kFirstRow : kSecondRow;
        if (ball == regular + 1) {
          if (gameTimeBonus) AddRow(record, "GAME TIME BONUS", number(s.GetResultBallScore(ball)), colour);
          break;
        }
        AddRow(record, "BALL " + std::to_string(ball), number(s.GetResultBallScore(ball)), colour);
        first = !first;
      }
    }
    record.total = s.GetResultBallScore(0);
    AddRow(record, "TOTAL SCORE", number(record.total), "#83c81b");
    AddRow(record, "BALL DISTANCE", ResultDistanceText(PlayerDistance(s, p)), "#1f5580");
    AddRow(record, "CURRENT GAMEPLAY TIME", ResultTimeText(PlayerPlayTime(s, p)), "#04abff");
    AddRow(record, "YOUR BEST SCORE", number(localBest), "#455e3c");
    AddRow(record, "GLOBAL BEST SCORE", number(globalBest), "#ee6383");
    records.push_back(std::move(record));
  }
  return records;
}

// The columns in rank order, each headed by its rank and player name (the
// local player's marked).
void cGameResults::ShowPlayerRanking(const c_pinballtable& s, const std::vector<sResultPlayer>& records,
                                     int32_t local) {
  for (size_t rank = 0; rank < records.size(); ++rank) {
    const sResultPlayer& record = records[rank];
    const int32_t column = static_cast<int32_t>(rank) + 1;
    std::string label = ResultRankText(static_cast<int32_t>(rank));
    if (record.player == local) label += "^4";
    label += s.playerName[static_cast<size_t>(record.player)];
    if (cDialogBase* box = FindControl(Cell("player_show_%02d", column, 0).c_str(), DIALOG_TYPE_CHECKBOX)) {
      if (cDialogText* text = static_cast<cDialogCheckbox*>(box)->GetLabel()) text->SetTextUtf8(label);
    }
    XLog(LOG_INFO, "c_pinballtable", "Result %d: %s, total %lld", column,
         s.playerName[static_cast<size_t>(record.player)].c_str(), static_cast<long long>(record.total));
    WriteColumn(record, column);
  }
}

// A total over the local best is submitted (a tournament's is uploaded);
// the artwork editor's coins grow by it. True: a new best waits for its name.
bool cGameResults::SubmitPlayerBest(c_pinballtable& s, const sResultPlayer& selected, int64_t localBest) {
  bool newBest = false;
  if (localBest < selected.total) {
    if (s.GetModes().tournamentMode != 0) {
      // Not a personal best: the upload's answer brings the buttons back.
      StartTournamentUpload(s, selected.total);
    } else {
      const std::string board = s.variables != nullptr ? s.variables->Get("LEADERBOARD_TYPE_UPLOAD")->GetString() : "";
      if (s.SubmitLocalScore(board, selected.total)) {
        ShowControl("result_buttons", false);
        ShowControl("result_label", true);
        newBest = true;
      }
    }
  }
  if (s.artworkEditor != nullptr && s.variables != nullptr) {
    cVariable* coins = s.variables->Get("editorCoinValue");
    coins->SetFloat(coins->GetFloat() + static_cast<float>(selected.total));
    s.SaveEditorCoins();
    s.artworkEditor->RefreshCoinLabels();
  }
  return newBest;
}

}  // namespace zqv

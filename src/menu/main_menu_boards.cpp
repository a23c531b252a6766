// The menu's two leaderboard pages and the replay of a tournament entry:
// each request resets its page and searches the board; a row's replay
// button downloads the entry's shared file, which the table plays once it
// has arrived.
#include <cstdio>
#include <cstring>
#include <string>

#include "fs/mem_file.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "menu/main_menu.h"
#include "online/leaderboard_page.h"
#include "online/leaderboard_store.h"
#include "online/replay_download.h"
#include "play/play_controls.h"
#include "play/table_catalogue.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/dialog_base.h"

namespace zqv {

namespace {

constexpr const char* kTournamentBoard = "Tournament4";
constexpr const char* kCampaignBoard = "Campaign";
// The local store's flag of an entry whose online best was checked.
constexpr uint32_t kSyncedFlag = 0x40;
// The catalogue row the tournament is played on.
constexpr const char* kTournamentTable = "load_demo";

cVariable* MenuVariable(const char* name) {
  cVariableTable* variables = GetKernel() != nullptr ? GetKernel()->m_variableTable : nullptr;
  return variables != nullptr ? variables->Get(name) : nullptr;
}

bool HasPrefix(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void c_menu::RequestBoard(CSteamLeaderboardsDownload& view, const char* board) {
  if (std::strcmp(board, kTournamentBoard) == 0 && GetLocalLeaderboards()->GetState(board, kSyncedFlag) == 0) {
    GetLocalLeaderboards()->MarkForCheck(board);
  }
  view.ResetView();
  cVariable* page = MenuVariable("LEADERBOARD_PAGE");
  view.setPage(page != nullptr ? page->GetInt() : 0);
  view.Find(board);
}

bool c_menu::RouteBoardControl(const std::string& name) {
  cVariable* page = MenuVariable("LEADERBOARD_PAGE");
  cVariable* radio = MenuVariable("leaderboards_radio");
  if (page == nullptr || radio == nullptr) return false;
  if (name == "main_button_tournament" || name == "main_button_campaign") {
    // A page opens on the global list's first ten.
    page->SetInt(0);
    radio->SetInt(0);
    const bool tournament = name == "main_button_tournament";
    RequestBoard(tournament ? *m_tournamentBoard : *m_campaignBoard, tournament ? kTournamentBoard : kCampaignBoard);
    return true;
  }
  for (CSteamLeaderboardsDownload* view : {m_tournamentBoard.get(), m_campaignBoard.get()}) {
    if (!HasPrefix(name, view->prefix + "_")) continue;
    const std::string control = name.substr(view->prefix.size());
    const char* board = view == m_tournamentBoard.get() ? kTournamentBoard : kCampaignBoard;
    int32_t row = 0;
    char rest = 0;
    if (std::sscanf(control.c_str(), "_player_replay_%d%c", &row, &rest) == 1) {
      // The row's entry, when the page holds one with a shared replay.
      if (row < 1 || static_cast<size_t>(row) > view->entries.size()) return true;
      const UGCHandle_t file = view->entries[static_cast<size_t>(row - 1)].ugc;
      if (file == 0 || file == platform::store::k_UGCHandleInvalid) return true;
      if (CSteamLeaderboardsUGC* download = GetReplayDownload()) download->Download(file);
      return true;
    }
    if (control == "_player_first") {
      radio->SetInt(0);
      page->SetInt(0);
    } else if (control == "_min10") {
      page->SetInt(page->GetInt() - 1);
    } else if (control == "_plus10") {
      page->SetInt(page->GetInt() + 1);
    } else if (control == "_me") {
      radio->SetInt(1);
      page->SetInt(0);
    } else if (control == "_last") {
      radio->SetInt(0);
      page->SetInt(view->totalEntries > 0 ? (view->totalEntries - 1) / CSteamLeaderboardsDownload::kRows : 0);
    } else {
      return false;
    }
    RequestBoard(*view, board);
    return true;
  }
  return false;
}

void c_menu::UpdateReplayDownload() {
  CSteamLeaderboardsUGC* download = GetReplayDownload();
  if (download == nullptr) return;
  auto* bar = static_cast<cDialogProgressBar*>(FindControl("tournament_download", DIALOG_TYPE_PROGRESSBAR));
  switch (download->state) {
    case REPLAY_REQUESTED:
    case REPLAY_READING:
      if (bar != nullptr) bar->SetValue(download->GetDownloadProgress());
      break;
    case REPLAY_READ:
      if (bar != nullptr) bar->SetValue(1.0f);
      download->state = REPLAY_SHOWN;
      break;
    case REPLAY_SHOWN: {
      ShowControl("tournament_load", true);
      // The play screen's Leave unregisters it.
      cFileMan_MemData::Unregister("replay");
      cFileMan_MemData::RegisterCopy("replay", download->data);
      download->state = REPLAY_IDLE;
      const int32_t index = FindTableIndexByLoadKey(kTournamentTable);
      const std::string loadKey = index >= 0 ? GetTableInfo(index).loadKey : std::string(kTournamentTable);
      XLog(LOG_INFO, "c_menu", "Replay of %u bytes", static_cast<uint32_t>(download->data.size()));
      SendTo("game", "replayStart");
      StartTable(loadKey);
      break;
    }
    case REPLAY_FAILED:
      // Nothing to play: the bar goes back.
      if (bar != nullptr) bar->SetValue(0.0f);
      download->state = REPLAY_IDLE;
      break;
    default: break;
  }
}

}  // namespace zqv

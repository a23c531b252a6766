// The play screen's leaderboard objects of the store and the results
// window's wait for the upload.
#include "play/internal/store_leaderboards.h"

#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/leaderboard_page.h"
#include "online/leaderboard_store.h"
#include "online/play_leaderboards.h"
#include "online/steam_leaderboards.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "ui/dialog_base.h"

namespace zqv {

cStoreLeaderboards::cStoreLeaderboards() {
  leaderboardDownload = new CSteamLeaderboardsDownload();
  leaderboardDownload->name = "leaderboards";
  leaderboardDownload->setPage(0);
  leaderboardBestScore = new CSteamLeaderboardsBestScore();
  leaderboardBestScore->top = 1;
  leaderboardTop100 = new CSteamLeaderboardsTOP100();
  leaderboardUploadReplay = new CSteamLeaderboardsUploadReplay();
}

cStoreLeaderboards::~cStoreLeaderboards() { Free(); }

void cStoreLeaderboards::Free() {
  delete leaderboardDownload;
  leaderboardDownload = nullptr;
  delete leaderboardBestScore;
  leaderboardBestScore = nullptr;
  delete leaderboardTop100;
  leaderboardTop100 = nullptr;
  delete leaderboardUploadReplay;
  leaderboardUploadReplay = nullptr;
}

std::vector<uint64_t> cStoreLeaderboards::PageUsers() const {
  std::vector<uint64_t> users;
  if (leaderboardDownload == nullptr) return users;
  for (const LeaderboardEntry_t& entry : leaderboardDownload->entries) users.push_back(entry.userId.id);
  return users;
}

int64_t cStoreLeaderboards::BestScore() const {
  return leaderboardBestScore != nullptr ? leaderboardBestScore->bestScore : 0;
}

void cStoreLeaderboards::RetryTournamentUpload() {
  if (leaderboardUploadReplay != nullptr) leaderboardUploadReplay->Find("Tournament4");
}

int64_t cStoreLeaderboards::GetLocalBestScore(cVariableTable* variables) {
  if (variables == nullptr) return 0;
  return GetLocalLeaderboards()->GetBestScore(variables->Get("LEADERBOARD_TYPE_UPLOAD")->GetString());
}

int32_t cStoreLeaderboards::GetUploadState(cVariableTable* variables) {
  if (variables == nullptr) return 0;
  return GetLocalLeaderboards()->GetState(variables->Get("LEADERBOARD_TYPE_UPLOAD")->GetString(), 0x04);
}

void cStoreLeaderboards::WaitForResultUpload(c_pinballtable& s) {
  if (!IsControlShown("ingame_result_window")) return;
  cDialogBase* buttons = FindControl("result_buttons");
  if (buttons != nullptr && buttons->IsVisibleInTree()) return;
  const int32_t state = s.GetUploadState();
  cVariableTable* variables = s.variables;
  if (variables->Get("options_network")->GetInt() == 0 || state == 0) {
    ShowControl("result_buttons", true);
    ShowControl("result_label", false);
    variables->Get("MENU_BACK_BUTTON")->SetString(variables->Get("MENU_BACK_BUTTON_RESULT")->GetString());
  } else if (state == 2) {
    variables->Get("MENU_BACK_BUTTON")->SetString("upload_failed_NO");
    ShowControl("ingame_result_upload_failed_window", true);
    ShowControl("ingame_result_window", false);
    ShowControl("ingame_result_window_head", false);
    ShowControl("result_buttons", false);
    ShowControl("result_label", true);
  }
}

}  // namespace zqv

#include "online/play_leaderboards.h"

#include <cstdio>

#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/score_check.h"
#include "platform/store_api.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace store = platform::store;

namespace {

void SetShown(const char* name, bool visible) {
  if (cDialogBase* control = FindDialog(name)) control->SetVisible(visible, true);
}

int32_t LowWord(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

}  // namespace

CSteamLeaderboardsTOP100::CSteamLeaderboardsTOP100() = default;

void CSteamLeaderboardsTOP100::Reset() {
  CSteamLeaderboards::Reset();
  ownIndex = -1;
}

void CSteamLeaderboardsTOP100::OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) {
  if (result->found == 0 || ioFailure) return;
  handle = result->leaderboard;
  ownIndex = -1;
  cVariableTable* variables = GetKernel()->m_variableTable;
  const int32_t choice = variables != nullptr ? variables->Get("options_dmdreal")->GetInt() : 0;
  // Any other choice only remembers the board: the search stays in state 1.
  if (choice == 1) DownloadEntries(store::k_ELeaderboardDataRequestGlobal, 1, 100);
  if (choice == 2) DownloadEntries(store::k_ELeaderboardDataRequestGlobal, 1, 10000);
}

void CSteamLeaderboardsTOP100::OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
  if (ioFailure) return;
  entries.clear();
  heldEntries = result->entryCount;
  const store::CSteamID local = store::User()->GetSteamID();
  for (int32_t i = 0; i < result->entryCount; ++i) {
    LeaderboardEntry_t entry;
    if (!store::UserStats()->GetDownloadedLeaderboardEntry(result->entries, i, &entry, nullptr, 3)) continue;
    if (entry.userId == local) ownIndex = static_cast<int32_t>(entries.size());
    entries.push_back(entry);
  }
}

void CSteamLeaderboardsUploadReplay::ShowUploadFailed() {
  SetShown("ingame_result_upload_failed_window", true);
  SetShown("ingame_result_window", false);
}

void CSteamLeaderboardsUploadReplay::OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) {
  if (result->found == 0 || ioFailure) {
    ShowUploadFailed();
    return;
  }
  handle = result->leaderboard;
  store::ISteamRemoteStorage* storage = store::RemoteStorage();
  uint64_t total = 0, available = 0;
  storage->GetQuota(&total, &available);
  // Not enough room: the upload ends without a word.
  if (replayData.size() > available) return;
  storage->FileWrite(replayName.c_str(), replayData.data(), static_cast<int32_t>(replayData.size()));
  shareCall.Set(storage->FileShare(replayName.c_str()), this, &CSteamLeaderboardsUploadReplay::OnFileShared);
}

void CSteamLeaderboardsUploadReplay::OnFileShared(RemoteStorageFileShareResult_t* result, bool ioFailure) {
  if (result->result != store::k_EResultOK || ioFailure) {
    std::fputs("Score could not be uploaded to Steam\n", stdout);
    std::fflush(stdout);
    ShowUploadFailed();
    return;
  }
  const int32_t low = LowWord(score);
  details[1] = ScoreCheckValue(low);
  UploadScore(low, details, 2);
  replayFile = result->file;
}

void CSteamLeaderboardsUploadReplay::OnScoreUploaded(LeaderboardScoreUploaded_t*, bool ioFailure) {
  if (ioFailure) {
    ShowUploadFailed();
    return;
  }
  store::UserStats()->AttachLeaderboardUGC(handle, replayFile);
  SetShown("result_buttons", true);
  SetShown("result_label", false);
}

}  // namespace zqv

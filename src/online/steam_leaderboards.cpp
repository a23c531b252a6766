#include "online/steam_leaderboards.h"

#include <algorithm>

#include "online/score_check.h"
#include "platform/store_api.h"

namespace zqv {

namespace store = platform::store;

namespace {

// The most entries an object keeps from one download.
constexpr int32_t kHeldEntriesMax = 10;

}  // namespace

int32_t GetIntegrityFlags() { return 0; }

CSteamLeaderboards::CSteamLeaderboards() = default;
// The call results unregister themselves as members.
CSteamLeaderboards::~CSteamLeaderboards() = default;

void CSteamLeaderboards::Reset() {
  handle = 0;
  entries.clear();
  name.clear();
  totalEntries = 0;
  heldEntries = 0;
  state = LEADERBOARD_IDLE;
}

void CSteamLeaderboards::OnFindResult(LeaderboardFindResult_t*, bool) {}
void CSteamLeaderboards::OnScoreUploaded(LeaderboardScoreUploaded_t*, bool) {}
void CSteamLeaderboards::OnScoresDownloaded(LeaderboardScoresDownloaded_t*, bool) {}

void CSteamLeaderboards::Find(const std::string& boardName) {
  Reset();
  name = boardName;
  findCall.Set(store::UserStats()->FindLeaderboard(name.c_str()), this, &CSteamLeaderboards::OnFindAnswer);
  state = LEADERBOARD_SEARCHING;
}

bool CSteamLeaderboards::DownloadEntries(int32_t request, int32_t rangeStart, int32_t rangeEnd) {
  if (handle == 0) return false;
  const store::SteamAPICall_t call = store::UserStats()->DownloadLeaderboardEntries(
      handle, static_cast<store::ELeaderboardDataRequest>(request), rangeStart, rangeEnd);
  downloadCall.Set(call, this, &CSteamLeaderboards::OnDownloadAnswer);
  state = LEADERBOARD_DOWNLOADING;
  return true;
}

bool CSteamLeaderboards::UploadScore(int32_t score, const int32_t* details, int32_t detailCount) {
  if (handle == 0) return false;
  const store::ELeaderboardUploadScoreMethod method = uploadMethod == 1
                                                          ? store::k_ELeaderboardUploadScoreMethodKeepBest
                                                          : store::k_ELeaderboardUploadScoreMethodForceUpdate;
  const store::SteamAPICall_t call =
      store::UserStats()->UploadLeaderboardScore(handle, method, score, details, detailCount);
  uploadCall.Set(call, this, &CSteamLeaderboards::OnUploadAnswer);
  state = LEADERBOARD_UPLOADING;
  return true;
}

void CSteamLeaderboards::OnFindAnswer(LeaderboardFindResult_t* result, bool ioFailure) {
  OnFindResult(result, ioFailure);
  if (result->found == 0 || ioFailure) {
    totalEntries = 0;
    heldEntries = 0;
    state = LEADERBOARD_FAILED;
  }
}

void CSteamLeaderboards::OnDownloadAnswer(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
  if (!ioFailure) totalEntries = store::UserStats()->GetLeaderboardEntryCount(result->leaderboard);
  OnScoresDownloaded(result, ioFailure);
  // A subclass that asked for another download from its handler (a page
  // view walking back from an empty page) is downloading, not done.
  if (!ioFailure && downloadCall.IsActive()) return;
  state = ioFailure ? LEADERBOARD_FAILED : LEADERBOARD_DONE;
}

void CSteamLeaderboards::OnUploadAnswer(LeaderboardScoreUploaded_t* result, bool ioFailure) {
  OnScoreUploaded(result, ioFailure);
  state = ioFailure ? LEADERBOARD_FAILED : LEADERBOARD_DONE;
}

void CSteamLeaderboardsBestScore::Reset() {
  CSteamLeaderboards::Reset();
  bestScore = 0;
  bestRank = 0;
}

void CSteamLeaderboardsBestScore::OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) {
  if (result->found == 0 || ioFailure) return;
  handle = result->leaderboard;
  if (top != 0) {
    DownloadEntries(store::k_ELeaderboardDataRequestGlobal, 1, 1);
  } else {
    DownloadEntries(store::k_ELeaderboardDataRequestGlobalAroundUser, 0, 0);
  }
}

void CSteamLeaderboardsBestScore::OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
  if (ioFailure) return;
  entries.clear();
  heldEntries = std::min(result->entryCount, kHeldEntriesMax);
  if (result->entryCount <= 0) return;
  LeaderboardEntry_t entry;
  store::UserStats()->GetDownloadedLeaderboardEntry(result->entries, 0, &entry, nullptr, 3);
  entries.push_back(entry);
  bestScore = entry.score;
  bestRank = entry.globalRank;
}

void CSteamLeaderboardsUpload::OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) {
  if (result->found == 0 || ioFailure) return;
  handle = result->leaderboard;
  const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score)));
  details[1] = ScoreCheckValue(low);
  UploadScore(low, details, 2);
}

void CSteamLeaderboardsUpload::OnScoreUploaded(LeaderboardScoreUploaded_t*, bool) {}

}  // namespace zqv

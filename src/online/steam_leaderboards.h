// Store leaderboard objects: find a board by name, then upload a score to
// it or download a range of its entries. Answers arrive in the store's
// callback pump on the main thread; owners poll state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/store_dispatch.h"

namespace zqv {

using platform::store::LeaderboardEntry_t;
using platform::store::LeaderboardFindResult_t;
using platform::store::LeaderboardScoresDownloaded_t;
using platform::store::LeaderboardScoreUploaded_t;
using platform::store::SteamLeaderboard_t;

// Values of CSteamLeaderboards::state.
enum LeaderboardState : int32_t {
  LEADERBOARD_IDLE = 0,
  LEADERBOARD_SEARCHING = 1,
  LEADERBOARD_DOWNLOADING = 2,
  LEADERBOARD_UPLOADING = 3,
  LEADERBOARD_FAILED = 4,
  LEADERBOARD_DONE = 5,
};

class CSteamLeaderboards {
 public:
  CSteamLeaderboards();
  // Virtual, unlike a plain handle: owners such as the local leaderboard
  // store delete subclasses through this base.
  virtual ~CSteamLeaderboards();
  CSteamLeaderboards(const CSteamLeaderboards&) = delete;
  CSteamLeaderboards& operator=(const CSteamLeaderboards&) = delete;

  // Clears the object for a new search; pending calls stay registered.
  virtual void Reset();
  // The store's answers; nothing in the base.
  virtual void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure);
  virtual void OnScoreUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure);
  virtual void OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure);

  // Reset, then search the board; state 1.
  void Find(const std::string& boardName);
  // Request 0 global ranks, 1 around the user, 2 friends; false without a
  // board. State 2.
  bool DownloadEntries(int32_t request, int32_t rangeStart, int32_t rangeEnd);
  // Uploads with keep-best when uploadMethod is 1, else force update; false
  // without a board. State 3.
  bool UploadScore(int32_t score, const int32_t* details, int32_t detailCount);

  std::string name;
  int32_t state = LEADERBOARD_IDLE;
  SteamLeaderboard_t handle = 0;
  platform::store::CCallResult<CSteamLeaderboards, LeaderboardFindResult_t> findCall;
  platform::store::CCallResult<CSteamLeaderboards, LeaderboardScoreUploaded_t> uploadCall;
  platform::store::CCallResult<CSteamLeaderboards, LeaderboardScoresDownloaded_t> downloadCall;
  int32_t uploadMethod = 1;
  int32_t totalEntries = 0;  // on the board, from the last successful download
  int32_t heldEntries = 0;   // from the last download, at most 10
  std::vector<LeaderboardEntry_t> entries;

 private:
  void OnFindAnswer(LeaderboardFindResult_t* result, bool ioFailure);
  void OnDownloadAnswer(LeaderboardScoresDownloaded_t* result, bool ioFailure);
  void OnUploadAnswer(LeaderboardScoreUploaded_t* result, bool ioFailure);
};

// Reads one entry: the board's first (top non-zero) or the player's own.
class CSteamLeaderboardsBestScore : public CSteamLeaderboards {
 public:
  void Reset() override;
  void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) override;
  void OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) override;

  int32_t top = 0;
  int64_t bestScore = 0;
  int32_t bestRank = 0;
};

// Uploads one score once its board is found; score and details survive
// Find.
class CSteamLeaderboardsUpload : public CSteamLeaderboards {
 public:
  void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) override;
  void OnScoreUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure) override;

  int64_t score = 0;
  // Word 0: integrity flags (bit 0: untrusted result); word 1: the check
  // value of the score.
  int32_t details[2] = {0, 0};
};

// The integrity flag word of this running game: it has no integrity check,
// so it is always 0.
int32_t GetIntegrityFlags();

}  // namespace zqv

// The play screen's two leaderboard objects of its own: the top of the
// board being played (the HUD's next score to beat) and the tournament
// upload, which writes the game's replay to the store's remote storage,
// shares it, uploads the score and attaches the shared file to the entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/steam_leaderboards.h"

namespace zqv {

using platform::store::RemoteStorageFileShareResult_t;
using platform::store::UGCHandle_t;

// The first 100 (or 10000) entries of a board, by "options_dmdreal": 1
// downloads 100, 2 downloads 10000, anything else only finds the board.
class CSteamLeaderboardsTOP100 : public CSteamLeaderboards {
 public:
  CSteamLeaderboardsTOP100();
  void Reset() override;
  void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) override;
  void OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) override;

  // The local user's entry in entries; -1 when it holds none.
  int32_t ownIndex = -1;
};

// A tournament score with its replay. Score, details, replay bytes, name
// and file survive a new Find, so a retry sends the same again.
class CSteamLeaderboardsUploadReplay : public CSteamLeaderboards {
 public:
  CSteamLeaderboardsUploadReplay() = default;
  void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) override;
  void OnScoreUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure) override;
  void OnFileShared(RemoteStorageFileShareResult_t* result, bool ioFailure);

  void SetReplayName(const std::string& text) { replayName = text; }
  // Exchanges the bytes: the caller's vector receives the previous ones.
  void SetReplayData(std::vector<uint8_t>& data) { replayData.swap(data); }

  int64_t score = 0;
  // Word 0 stays 0; word 1 is the score's check value at each upload.
  int32_t details[2] = {0, 0};
  platform::store::CCallResult<CSteamLeaderboardsUploadReplay, RemoteStorageFileShareResult_t> shareCall;
  UGCHandle_t replayFile = 0;
  std::vector<uint8_t> replayData;
  std::string replayName;

 private:
  // "ingame_result_upload_failed_window" over "ingame_result_window".
  static void ShowUploadFailed();
};

}  // namespace zqv

// The play screen's leaderboard objects of the store: the page the
// leaderboards window shows, the best and top scores of the game's board
// and the tournament's replay upload, owned from the screen's start to its
// end; a step that finds one null skips. The local store's upload state of
// the game's board drives the results window's wait.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class c_pinballtable;
class cVariableTable;
class CSteamLeaderboardsDownload;
class CSteamLeaderboardsBestScore;
class CSteamLeaderboardsTOP100;
class CSteamLeaderboardsUploadReplay;

class cStoreLeaderboards {
 public:
  // The local store's best of the game's board; 0 without the variables.
  static int64_t GetLocalBestScore(cVariableTable* variables);
  // Makes the four objects (the page at 0, the best score's top 1).
  cStoreLeaderboards();
  ~cStoreLeaderboards();
  cStoreLeaderboards(const cStoreLeaderboards&) = delete;
  cStoreLeaderboards& operator=(const cStoreLeaderboards&) = delete;

  // Deletes them; their pending store calls unregister with them.
  void Free();

  // The users of the shown page, in order; none without the page.
  std::vector<uint64_t> PageUsers() const;
  // The best score of the game's board; 0 without the object.
  int64_t BestScore() const;
  // The kept score and replay go again.
  void RetryTournamentUpload();

  // The local store's upload state of the game's board (flag 0x04): 0
  // nothing pending, 1 uploading, 2 failed.
  static int32_t GetUploadState(cVariableTable* variables);
  // The results window waits for the upload, then shows its buttons or the
  // upload's failure.
  static void WaitForResultUpload(c_pinballtable& s);

  CSteamLeaderboardsDownload* leaderboardDownload = nullptr;
  CSteamLeaderboardsTOP100* leaderboardTop100 = nullptr;
  CSteamLeaderboardsBestScore* leaderboardBestScore = nullptr;
  CSteamLeaderboardsUploadReplay* leaderboardUploadReplay = nullptr;
};

}  // namespace zqv

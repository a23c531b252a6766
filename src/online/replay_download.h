// The download of a leaderboard entry's shared replay into memory, which
// the menu polls each frame and plays once complete. One per process, made
// by the menu.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/store_dispatch.h"

namespace zqv {

using platform::store::RemoteStorageDownloadUGCResult_t;
using platform::store::UGCHandle_t;

// Values of CSteamLeaderboardsUGC::state.
enum ReplayDownloadState : int32_t {
  REPLAY_IDLE = 0,
  REPLAY_REQUESTED = 1,
  REPLAY_READING = 2,
  REPLAY_READ = 3,
  REPLAY_SHOWN = 4,  // set by the menu once its progress bar is full
  REPLAY_FAILED = 5,
};

class CSteamLeaderboardsUGC;
// The kernel's replay download: the menu's constructor makes it, the
// kernel owns it (set hands it over) and deletes it when it goes.
CSteamLeaderboardsUGC* GetReplayDownload();
void SetReplayDownload(CSteamLeaderboardsUGC* download);

class CSteamLeaderboardsUGC {
 public:
  // A request still waiting is replaced; the data is freed.
  void Download(UGCHandle_t file);
  void OnDownloaded(RemoteStorageDownloadUGCResult_t* result, bool ioFailure);
  // Downloaded bytes over expected bytes; 0 while nothing is expected.
  float GetDownloadProgress() const;

  platform::store::CCallResult<CSteamLeaderboardsUGC, RemoteStorageDownloadUGCResult_t> downloadResult;
  UGCHandle_t handle = 0;
  std::vector<uint8_t> data;
  int32_t state = REPLAY_IDLE;
};

}  // namespace zqv

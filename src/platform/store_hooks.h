// Test hooks of the store stand-in: failures of the next call of a kind,
// answers held back for some pumps, injected callbacks and fixture
// leaderboard entries of other users.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/store_dispatch.h"

namespace zqv::platform::store {

enum class StoreCall : int32_t {
  FindLeaderboard,
  DownloadLeaderboardEntries,
  UploadLeaderboardScore,
  AttachLeaderboardUGC,
  FileShare,
  UGCDownload,
  CreateLobby,
  JoinLobby,
  RequestLobbyList,
  Count,
};

enum class StoreFault : int32_t {
  None,
  NoCall,     // the call returns handle 0 and does nothing
  IoFailure,  // the answer carries the I/O failure flag and nothing is done
  NotFound,   // a search answers "not found"
};

// The next call of that kind fails so (once).
void FailNextCall(StoreCall call, StoreFault fault);
// Answers posted from now on wait this many further pumps.
void SetAnswerDelay(int32_t pumps);
// Delivered to the registered callbacks of its type in the next pump.
template <class P>
void InjectCallback(const P& answer) {
  dispatch::PostCallback(answer);
}
// Puts (or replaces) a user's entry on a board of the offline store; the
// board is made when missing. An entry put later ranks after equal scores.
void SeedLeaderboardEntry(const char* board, uint64_t user, int32_t score, const std::vector<int32_t>& details,
                          UGCHandle_t file = k_UGCHandleInvalid);
// Faults and the delay cleared, queued answers dropped.
void ClearStoreHooks();
// Answers waiting in the queue.
int32_t PendingAnswerCount();

namespace hooks {
// The fault armed for the kind, consumed by the call.
StoreFault TakeFault(StoreCall call);
int32_t AnswerDelay();
}  // namespace hooks

}  // namespace zqv::platform::store

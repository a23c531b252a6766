// The local leaderboard store: per board name the player's best score on
// this machine and how far it agrees with the store's online board. One
// synchronisation pass a frame uploads missing bests and fetches doubtful
// ones, with at most five store objects in flight. Kept in
// "@leaderboards.xml".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/locks.h"

namespace zqv {

class CSteamLeaderboards;

enum LeaderboardEntryFlags : uint32_t {
  LEADERBOARD_ENTRY_FAILED = 0x02,    // the last online operation failed; skipped until cleared
  LEADERBOARD_ENTRY_UPLOAD = 0x04,    // the best score is to be uploaded
  LEADERBOARD_ENTRY_CHECK = 0x08,     // the online best is to be fetched and compared
  LEADERBOARD_ENTRY_BUSY = 0x10,      // a store object works for the entry
  LEADERBOARD_ENTRY_SYNCED = 0x40,    // the last online operation succeeded
  LEADERBOARD_ENTRY_NO_CHECK = 0x80,  // a set check bit is ignored (only from the file)
};

struct sLeaderboardEntry {
  int64_t bestScore = 0;
  int32_t rank = 0;                      // global rank from the last successful check
  int32_t total = 0;                     // entries on the online board, from the same check
  CSteamLeaderboards* object = nullptr;  // owned by the store while busy
  uint32_t flags = 0;
};

class cLeaderboardStore {
 public:
  static constexpr int32_t kMaxBusy = 5;
  static constexpr const char* kFileName = "@leaderboards.xml";

  cLeaderboardStore() = default;
  ~cLeaderboardStore();
  cLeaderboardStore(const cLeaderboardStore&) = delete;
  cLeaderboardStore& operator=(const cLeaderboardStore&) = delete;

  // Replaces every entry with the file's; a missing or broken file leaves
  // the store empty.
  void Load();
  // Writes the file when entries changed and the text differs.
  void Save();
  // True (and the score stored, to be uploaded) when the board is new or
  // the score beats its best.
  bool SetBestScore(const std::string& board, int64_t score);
  int64_t GetBestScore(const std::string& board);
  // A copy; all zero for an absent board (nothing is added).
  sLeaderboardEntry GetEntry(const std::string& board);
  // 0 when no bit of mask is set, else 2 when failed, else 1. An absent
  // board is added, empty.
  int32_t GetState(const std::string& board, uint32_t mask);
  void MarkForCheck(const std::string& board);
  void MarkForCheckList(const std::vector<std::string>& boards);
  void ClearFailed(const std::string& board);
  // One synchronisation pass; the menu and the play screen call it every
  // frame on the main thread.
  void Sync();

 private:
  void SyncUpload(const std::string& name, sLeaderboardEntry& entry, int32_t& busy);
  void SyncCheck(const std::string& name, sLeaderboardEntry& entry, int32_t& busy);
  void ReleaseObject(sLeaderboardEntry& entry);

  // Recursive; every operation holds it.
  cXCriticalSection m_lock;
  // Ascending board name: the order slots are given and the file is written.
  std::map<std::string, sLeaderboardEntry> m_entries;
  std::string m_cachedText;
  int32_t m_changedFlags = 0;
};

// The kernel's store, created on first use and deleted with the kernel.
cLeaderboardStore* GetLocalLeaderboards();

}  // namespace zqv

// The achievements component: one record per achievement of "achievement.xml",
// progress raised from the script (physics thread), the campaign and the play
// screen (main thread), mirrored to the store once a second by the kernel's
// pool worker; achievements without a store name are kept in
// "@achievement.xml".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/locks.h"

namespace zqv {

class cManAchievement;

enum AchievementState : int32_t {
  ACHIEVEMENT_UNSYNCED = 0,  // not yet synchronised with the store
  ACHIEVEMENT_RAISED = 1,    // progress raised since the last synchronisation
  ACHIEVEMENT_SYNCED = 2,
};

class cAchievementsEX {
 public:
  cAchievementsEX(cManAchievement* owner, std::string id, std::string storeName);

  // 0 to 100; 100 is complete.
  float GetProgress() const;
  // Raises the progress to value clamped to 0..100; a clamped value that is
  // not above the progress changes nothing, so a complete record ignores
  // further raises.
  void SetProgress(float value);
  // Brings the record in line with the store; the caller holds the owner's
  // lock. Returns the state the record had.
  int32_t SyncWithStore(cManAchievement* owner);

  std::string id;
  std::string storeName;  // empty: the achievement exists only locally
  std::string name;
  std::string description;
  int32_t state = ACHIEVEMENT_UNSYNCED;
  float progress = 0.0f;
  uint32_t unlockTime = 0;

 private:
  cManAchievement* m_owner;
};

class cManAchievement {
 public:
  using UnlockCallback = std::function<void(cAchievementsEX*)>;

  // Reads "achievement.xml".
  cManAchievement();
  ~cManAchievement();
  cManAchievement(const cManAchievement&) = delete;
  cManAchievement& operator=(const cManAchievement&) = delete;

  void LoadDefinitions();
  cAchievementsEX* Add(const std::string& id, const std::string& storeName);
  // The first record of that id, or null; records live as long as the
  // component.
  cAchievementsEX* Find(const std::string& id);
  cAchievementsEX* FindByStoreName(const std::string& storeName);
  // The record at index in definition order, or null.
  cAchievementsEX* GetRecord(int32_t index);
  int32_t GetPoints();
  int32_t GetCount();
  // Mean progress over the records, 0 to 1; 0 without records.
  float GetAverageProgress();
  // Called on the pool worker, under the component's lock, for every record
  // synchronised complete from state 1.
  void SetUnlockCallback(UnlockCallback callback);
  // The periodic step: every record synchronised, then the local file saved
  // when a user profile is current.
  void Update();
  void SaveProgress();
  void LoadProgress();
  void ResyncAll();
  std::set<std::string> ListUnlockedTogether();

  // Guards the list, the counters and every record; recursive. Taken before
  // the store client's own locks.
  cXCriticalSection lock;

 private:
  friend class cAchievementsEX;

  std::vector<std::unique_ptr<cAchievementsEX>> m_records;
  int32_t m_points = 0;
  bool m_savePending = false;
  int32_t m_saveCountdown = 0;
  std::string m_savedText;
  UnlockCallback m_unlockCallback;
};

// Developer operation: merges the store's achievement texts from
// "@out.json" into the definitions and writes "@new_achievement.xml".
void ExportAchievements();

}  // namespace zqv

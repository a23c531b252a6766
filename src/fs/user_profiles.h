// The players known to the running process, one record per store user id,
// and which of them is signed in. The list lives only in memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zqv {

struct sUserProfile {
  std::u16string displayName;  // the store's persona name
  std::string name;            // empty when created
  uint64_t userId = 0;         // the store user id
  int32_t type = 0;
  uint8_t flag = 0;
};

class cUserProfiles {
 public:
  enum : int32_t {
    STATE_NONE = 0,  // nobody signed in yet
    STATE_SIGNED_OUT = 1,
    STATE_CURRENT = 3,  // a current record is set
  };

  cUserProfiles() = default;
  // Signs out, then deletes every record.
  ~cUserProfiles();
  cUserProfiles(const cUserProfiles&) = delete;
  cUserProfiles& operator=(const cUserProfiles&) = delete;

  // Finds or creates the record of the signed-in store user, refreshes its
  // display name and makes it current. Main thread.
  cUserProfiles* GetCurrent();
  // Clears the current record (records stay); nothing without one.
  void SignOut();
  // The main menu's logo button calls this; it does nothing.
  void Notify(void* argument);

  // The record's user id in decimal.
  static std::string GetUserIdString(const sUserProfile& record);

  int32_t GetState() const { return m_state; }
  // Safe to test from any thread.
  sUserProfile* GetCurrentProfile() const { return m_current.load(); }
  const std::vector<std::unique_ptr<sUserProfile>>& GetProfiles() const { return m_profiles; }

 private:
  int32_t m_state = STATE_NONE;
  std::vector<std::unique_ptr<sUserProfile>> m_profiles;  // in creation order
  std::atomic<sUserProfile*> m_current{nullptr};
};

// Created on first use, destroyed at process exit.
cUserProfiles* GetUserProfiles();

}  // namespace zqv

#include "fs/user_profiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "fs/user_identity.h"

using namespace zqv;

namespace profilestest {

// Sets the local user's environment for one test and puts it back after.
class ScopedUser {
 public:
  ScopedUser() {
    Remember("ZQV_USER_ID", m_id);
    Remember("ZQV_USER_NAME", m_name);
  }
  ~ScopedUser() {
    Restore("ZQV_USER_ID", m_id);
    Restore("ZQV_USER_NAME", m_name);
  }
  void Set(const char* id, const char* name) {
    Put("ZQV_USER_ID", id);
    Put("ZQV_USER_NAME", name);
  }

 private:
  static void Put(const char* variable, const char* value) {
    if (value != nullptr) {
      setenv(variable, value, 1);
    } else {
      unsetenv(variable);
    }
  }
  static void Remember(const char* variable, std::optional<std::string>& slot) {
    if (const char* value = getenv(variable)) slot = value;
  }
  static void Restore(const char* variable, const std::optional<std::string>& slot) {
    Put(variable, slot ? slot->c_str() : nullptr);
  }
  std::optional<std::string> m_id;
  std::optional<std::string> m_name;
};

TEST(UserProfiles, SameUserTwiceKeepsOneRecordAndRefreshesItsName) {
  ScopedUser user;
  user.Set("76561197960287930", "Ann");
  cUserProfiles profiles;
  EXPECT_EQ(profiles.GetState(), cUserProfiles::STATE_NONE);
  EXPECT_EQ(profiles.GetCurrent(), &profiles);
  ASSERT_NE(profiles.GetCurrentProfile(), nullptr);
  EXPECT_EQ(profiles.GetCurrentProfile()->displayName, u"Ann");

  user.Set("76561197960287930", "Ann \xC3\xA9");
  profiles.GetCurrent();
  ASSERT_EQ(profiles.GetProfiles().size(), 1u);
  const sUserProfile& record = *profiles.GetProfiles()[0];
  EXPECT_EQ(record.displayName, u"Ann \u00e9");
  EXPECT_EQ(record.userId, 76561197960287930ull);
  EXPECT_EQ(record.name, "");
  EXPECT_EQ(record.type, 0);
  EXPECT_EQ(record.flag, 0);
  EXPECT_EQ(cUserProfiles::GetUserIdString(record), "76561197960287930");
  EXPECT_EQ(profiles.GetState(), cUserProfiles::STATE_CURRENT);
}

TEST(UserProfiles, AnotherUserGetsASecondRecordAndSignOutKeepsBoth) {
  ScopedUser user;
  cUserProfiles profiles;
  user.Set("5", "Five");
  profiles.GetCurrent();
  user.Set("6", "Six");
  profiles.GetCurrent();
  ASSERT_EQ(profiles.GetProfiles().size(), 2u);
  EXPECT_EQ(profiles.GetCurrentProfile(), profiles.GetProfiles()[1].get());
  EXPECT_EQ(profiles.GetProfiles()[0]->displayName, u"Five") << "only the signed-in user's name is refreshed";

  profiles.SignOut();
  EXPECT_EQ(profiles.GetState(), cUserProfiles::STATE_SIGNED_OUT);
  EXPECT_EQ(profiles.GetCurrentProfile(), nullptr);
  EXPECT_EQ(profiles.GetProfiles().size(), 2u);
}

TEST(UserProfiles, SignOutWithoutACurrentRecordChangesNothing) {
  cUserProfiles profiles;
  profiles.SignOut();
  EXPECT_EQ(profiles.GetState(), cUserProfiles::STATE_NONE);
  profiles.Notify(nullptr);
  EXPECT_EQ(profiles.GetState(), cUserProfiles::STATE_NONE);
}

TEST(UserProfiles, UserIdStringIsPlainUnsignedDecimal) {
  sUserProfile record;
  EXPECT_EQ(cUserProfiles::GetUserIdString(record), "0");
  record.userId = 1ull << 32;
  EXPECT_EQ(cUserProfiles::GetUserIdString(record), "4294967296");
  record.userId = UINT64_MAX;
  EXPECT_EQ(cUserProfiles::GetUserIdString(record), "18446744073709551615");
}

TEST(UserProfiles, LocalUserHasDefaultsAndIgnoresABadId) {
  ScopedUser user;
  user.Set(nullptr, nullptr);
  EXPECT_EQ(GetStoreSignedInUserId(), 1u);
  EXPECT_EQ(GetStorePersonaName(1), "Player");
  EXPECT_EQ(GetStorePersonaName(2), "");
  for (const char* bad : {"abc", "12x", "-5", " 7", "99999999999999999999999"}) {
    user.Set(bad, "Bob");
    EXPECT_EQ(GetStoreSignedInUserId(), 1u) << bad;
  }
  user.Set("18446744073709551615", "Max");
  EXPECT_EQ(GetStoreSignedInUserId(), UINT64_MAX);
  EXPECT_EQ(GetStorePersonaName(UINT64_MAX), "Max");
}

TEST(UserProfiles, ProcessWideInstanceIsOne) {
  ScopedUser user;
  user.Set("42", "Zed");
  EXPECT_EQ(GetUserProfiles(), GetUserProfiles());
  cUserProfiles* profiles = GetUserProfiles()->GetCurrent();
  ASSERT_NE(profiles->GetCurrentProfile(), nullptr);
  EXPECT_EQ(profiles->GetCurrentProfile()->userId, 42u);
  profiles->SignOut();
}

}  // namespace profilestest

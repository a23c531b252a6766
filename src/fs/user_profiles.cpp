#include "fs/user_profiles.h"

#include "fs/user_identity.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"

namespace zqv {

cUserProfiles::~cUserProfiles() {
  SignOut();
  m_profiles.clear();
}

cUserProfiles* cUserProfiles::GetCurrent() {
  const uint64_t id = GetStoreSignedInUserId();
  sUserProfile* record = nullptr;
  for (const auto& profile : m_profiles) {
    if (profile->userId == id) {
      record = profile.get();
      break;
    }
  }
  if (record == nullptr) {
    m_profiles.push_back(std::make_unique<sUserProfile>());
    record = m_profiles.back().get();
    record->userId = id;
  }
  record->displayName = Utf8ToWideString(GetStorePersonaName(id));
  m_current = record;
  m_state = STATE_CURRENT;
  return this;
}

void cUserProfiles::SignOut() {
  if (m_current.load() == nullptr) return;
  m_state = STATE_SIGNED_OUT;
  m_current = nullptr;
}

void cUserProfiles::Notify(void* /*argument*/) {}

std::string cUserProfiles::GetUserIdString(const sUserProfile& record) { return std::to_string(record.userId); }

namespace {

struct sUserProfilesPart : iKernelApplicationPart {
  cUserProfiles profiles;
};

}  // namespace

cUserProfiles* GetUserProfiles() { return &GetKernel()->GetApplicationPart<sUserProfilesPart>().profiles; }

}  // namespace zqv

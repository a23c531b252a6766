#include "fs/user_identity.h"

#include <cstdlib>

#include "kernel/debug.h"
#include "platform/store_client.h"

namespace zqv {

uint64_t GetStoreSignedInUserId() {
  bool valid = true;
  uint64_t id = platform::store::GetSignedInUserId(&valid);
  if (!valid) {
    const char* text = std::getenv("ZQV_USER_ID");
    XLog(LOG_WARNING, "cUserProfiles", "ZQV_USER_ID is not a user id, using %llu [%s]",
         static_cast<unsigned long long>(id), text != nullptr ? text : "");
  }
  return id;
}

std::string GetStorePersonaName(uint64_t userId) { return platform::store::GetPersonaName(userId); }

}  // namespace zqv

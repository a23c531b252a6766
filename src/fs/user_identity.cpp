#include "fs/user_identity.h"

#include <cerrno>
#include <cstdlib>

#include "kernel/debug.h"

namespace {

constexpr uint64_t kDefaultUserId = 1;
constexpr const char* kDefaultUserName = "Player";

}  // namespace

uint64_t GetStoreSignedInUserId() {
  const char* text = std::getenv("ZQV_USER_ID");
  if (text == nullptr || text[0] == '\0') return kDefaultUserId;
  char* end = nullptr;
  errno = 0;
  unsigned long long id = std::strtoull(text, &end, 10);
  if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno == ERANGE) {
    XLog(LOG_WARNING, "cUserProfiles", "ZQV_USER_ID is not a user id, using %llu [%s]",
         static_cast<unsigned long long>(kDefaultUserId), text);
    return kDefaultUserId;
  }
  return static_cast<uint64_t>(id);
}

std::string GetStorePersonaName(uint64_t userId) {
  if (userId != GetStoreSignedInUserId()) return {};
  const char* name = std::getenv("ZQV_USER_NAME");
  return name != nullptr && name[0] != '\0' ? name : kDefaultUserName;
}

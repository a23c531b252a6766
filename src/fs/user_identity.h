// Who is signed in to the store client (offline: the fixed local user of
// platform/store_client.h). A bad ZQV_USER_ID setting is logged here.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

uint64_t GetStoreSignedInUserId();
// The persona name of a user, UTF-8; empty for anyone but the signed-in user.
std::string GetStorePersonaName(uint64_t userId);

}  // namespace zqv

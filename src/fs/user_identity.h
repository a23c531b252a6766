// Who is signed in to the store client. Until the store client's stand-in is
// wired in, this is a fixed local user: the id comes from the environment
// variable ZQV_USER_ID (decimal, default 1) and the persona name from
// ZQV_USER_NAME (default "Player"). Both are read on every call.
#pragma once

#include <cstdint>
#include <string>

uint64_t GetStoreSignedInUserId();
// The persona name of a user, UTF-8; empty for anyone but the signed-in user.
std::string GetStorePersonaName(uint64_t userId);

// Shared inside the store stand-in only.
#pragma once

#include <string>

namespace zqv::platform::store {

// The signed-in user's persona name (ZQV_USER_NAME, default "Player").
std::string SignedInPersonaName();
// A warning of the store client: to its warning hook, else standard error.
void Warn(const std::string& text);

}  // namespace zqv::platform::store

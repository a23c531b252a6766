#include "platform/gamepad.h"

#include <mutex>

namespace zqv::platform {

namespace {
std::mutex g_lock;
GamepadVibration g_users[kGamepadUsers];
}  // namespace

bool SetGamepadVibration(uint32_t user, uint16_t left, uint16_t right) {
  if (user >= kGamepadUsers) return false;
  std::lock_guard<std::mutex> guard(g_lock);
  g_users[user].left = left;
  g_users[user].right = right;
  ++g_users[user].requests;
  return false;
}

GamepadVibration GetGamepadVibration(uint32_t user) {
  if (user >= kGamepadUsers) return {};
  std::lock_guard<std::mutex> guard(g_lock);
  return g_users[user];
}

}  // namespace zqv::platform

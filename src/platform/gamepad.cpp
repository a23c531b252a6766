#include "platform/gamepad.h"

#include <mutex>

#include "platform/services.h"

namespace zqv::platform {

namespace {

// The machine's pad slots.
struct sPads : iServicePart {
  std::mutex lock;
  GamepadVibration users[kGamepadUsers];
};

}  // namespace

bool SetGamepadVibration(uint32_t user, uint16_t left, uint16_t right) {
  if (user >= kGamepadUsers) return false;
  sPads& pads = Service<sPads>();
  std::lock_guard<std::mutex> guard(pads.lock);
  pads.users[user].left = left;
  pads.users[user].right = right;
  ++pads.users[user].requests;
  return false;
}

GamepadVibration GetGamepadVibration(uint32_t user) {
  if (user >= kGamepadUsers) return {};
  sPads& pads = Service<sPads>();
  std::lock_guard<std::mutex> guard(pads.lock);
  return pads.users[user];
}

}  // namespace zqv::platform

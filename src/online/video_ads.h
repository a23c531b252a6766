// The rewarded-video stand-in: a request waits two seconds on a short
// worker, then the main thread shows a message box and broadcasts "VIDEO
// REWARD" to the active screens, which grant their own reward. Beside it
// the kernel's empty ad-service slot (flag 0x200000, which the application
// leaves clear).
#pragma once

#include <cstdint>

namespace zqv {

class cUnityADS {
 public:
  static constexpr int32_t kDelayMs = 2000;
  static constexpr const char* kRewardMessage = "VIDEO REWARD";

  // Every call starts its own worker: two calls give two boxes and two
  // rewards.
  void ShowVideo();
  // The minigame calls it from its update; nothing to do.
  void Update() {}
};

class cAdService {
 public:
  // Fixed values no operation reads.
  cAdService() = default;
  void Shutdown() {}
  // The minigame calls it after granting its gift; nothing to do.
  void OnRewardGift() {}

  const char* gameId = "123456789";
  int32_t values[5] = {1, 10, -1, 2, 0};
};

}  // namespace zqv

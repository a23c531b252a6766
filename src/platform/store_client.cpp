#include "platform/store_client.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/store_internal.h"

namespace zqv::platform::store {

namespace {

class OfflineController final : public ControllerApi {
 public:
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void RunFrame() override {}
  int32_t GetConnectedControllers(uint64_t* handles) override {
    if (handles != nullptr) {
      for (int32_t i = 0; i < kMaxControllers; ++i) handles[i] = 0;
    }
    return 0;
  }
  uint64_t GetActionSetHandle(const char*) override { return 0; }
  uint64_t GetDigitalActionHandle(const char*) override { return 0; }
  uint64_t GetAnalogActionHandle(const char*) override { return 0; }
  uint64_t GetCurrentActionSet(uint64_t) override { return 0; }
  void ActivateActionSet(uint64_t, uint64_t) override {}
  bool GetDigitalActionData(uint64_t, uint64_t) override { return false; }
  AnalogData GetAnalogActionData(uint64_t, uint64_t) override { return {}; }
  void TriggerVibration(uint64_t, uint16_t, uint16_t) override {}
};

OfflineController g_offlineController;
std::atomic<ControllerApi*> g_controller{nullptr};
std::atomic<bool> g_running{false};
std::atomic<WarningHook> g_warningHook{nullptr};
std::atomic<OverlayCallback> g_overlayCallback{nullptr};
std::atomic<int32_t> g_notificationPosition{kNotifyBottomRight};
}  // namespace

bool Init() {
  g_running = true;
  return true;
}

void Shutdown() { g_running = false; }
bool IsRunning() { return g_running; }
void SetWarningHook(WarningHook hook) { g_warningHook = hook; }
void SetMiniDumpComment(const char*) {}
void WriteMiniDump(uint32_t, void*, uint32_t) {}
bool IsOverlayEnabled() { return false; }
void SetOverlayNotificationPosition(int32_t position) { g_notificationPosition = position; }
int32_t GetOverlayNotificationPosition() { return g_notificationPosition; }
void ActivateOverlayWebPage(const char*) {}
void ActivateOverlay(const char*) {}
void ActivateOverlayToUser(const char*, uint64_t) {}
void SetOverlayCallback(OverlayCallback callback) { g_overlayCallback = callback; }

namespace {
constexpr uint64_t kDefaultUserId = 1;
constexpr const char* kDefaultUserName = "Player";
}  // namespace

uint64_t GetSignedInUserId(bool* validSetting) {
  if (validSetting != nullptr) *validSetting = true;
  const char* text = std::getenv("ZQV_USER_ID");
  if (text == nullptr || text[0] == '\0') return kDefaultUserId;
  char* end = nullptr;
  errno = 0;
  unsigned long long id = std::strtoull(text, &end, 10);
  if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno == ERANGE) {
    if (validSetting != nullptr) *validSetting = false;
    return kDefaultUserId;
  }
  return static_cast<uint64_t>(id);
}

std::string SignedInPersonaName() {
  const char* name = std::getenv("ZQV_USER_NAME");
  return name != nullptr && name[0] != '\0' ? name : kDefaultUserName;
}

std::string GetPersonaName(uint64_t userId) {
  if (userId == GetSignedInUserId()) return SignedInPersonaName();
  return Friends()->GetFriendPersonaName(CSteamID(userId));
}

void Warn(const std::string& text) {
  WarningHook hook = g_warningHook;
  if (hook != nullptr) {
    hook(1, (text + "\n").c_str());
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

ControllerApi* Controller() {
  ControllerApi* api = g_controller;
  return api != nullptr ? api : &g_offlineController;
}

void SetController(ControllerApi* api) { g_controller = api; }

}  // namespace zqv::platform::store

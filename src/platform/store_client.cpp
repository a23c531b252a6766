#include "platform/store_client.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/services.h"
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

// The store client's state: started or not, its hooks and its controller.
struct sStoreClient : iServicePart {
  OfflineController offlineController;
  std::atomic<ControllerApi*> controller{nullptr};
  std::atomic<bool> running{false};
  std::atomic<WarningHook> warningHook{nullptr};
  std::atomic<OverlayCallback> overlayCallback{nullptr};
  std::atomic<int32_t> notificationPosition{kNotifyBottomRight};
};

sStoreClient& Client() { return Service<sStoreClient>(); }
}  // namespace

bool Init() {
  Client().running = true;
  return true;
}

void Shutdown() { Client().running = false; }
bool IsRunning() { return Client().running; }
void SetWarningHook(WarningHook hook) { Client().warningHook = hook; }
void SetMiniDumpComment(const char*) {}
void WriteMiniDump(uint32_t, void*, uint32_t) {}
bool IsOverlayEnabled() { return false; }
void SetOverlayNotificationPosition(int32_t position) { Client().notificationPosition = position; }
int32_t GetOverlayNotificationPosition() { return Client().notificationPosition; }
void ActivateOverlayWebPage(const char*) {}
void ActivateOverlay(const char*) {}
void ActivateOverlayToUser(const char*, uint64_t) {}
void SetOverlayCallback(OverlayCallback callback) { Client().overlayCallback = callback; }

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
  WarningHook hook = Client().warningHook;
  if (hook != nullptr) {
    hook(1, (text + "\n").c_str());
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

ControllerApi* Controller() {
  ControllerApi* api = Client().controller;
  return api != nullptr ? api : &Client().offlineController;
}

void SetController(ControllerApi* api) { Client().controller = api; }

}  // namespace zqv::platform::store

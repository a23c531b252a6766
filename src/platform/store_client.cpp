#include "platform/store_client.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace platform::store {

namespace {
std::atomic<bool> g_running{false};
std::atomic<WarningHook> g_warningHook{nullptr};
std::atomic<OverlayCallback> g_overlayCallback{nullptr};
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
void SetOverlayNotificationPosition(int32_t) {}
void ActivateOverlayWebPage(const char*) {}
void SetOverlayCallback(OverlayCallback callback) { g_overlayCallback = callback; }
void RunCallbacks() {}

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

std::string GetPersonaName(uint64_t userId) {
  if (userId != GetSignedInUserId()) return {};
  const char* name = std::getenv("ZQV_USER_NAME");
  return name != nullptr && name[0] != '\0' ? name : kDefaultUserName;
}

}  // namespace platform::store

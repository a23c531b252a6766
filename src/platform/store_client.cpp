#include "platform/store_client.h"

#include <atomic>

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

}  // namespace platform::store

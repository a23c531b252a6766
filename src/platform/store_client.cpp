#include "platform/store_client.h"

#include <atomic>

namespace platform::store {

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

ControllerApi* Controller() {
  ControllerApi* api = g_controller;
  return api != nullptr ? api : &g_offlineController;
}

void SetController(ControllerApi* api) { g_controller = api; }

}  // namespace platform::store

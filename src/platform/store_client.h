// Stand-in for the store client's service API. The game runs offline: the
// start-up succeeds, there is no overlay and no mini-dump is written; the
// services of store_api.h answer from the offline store's folder, through
// the dispatcher of store_dispatch.h. Callers keep their store calls, so a
// real client can take this one's place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/store_api.h"
#include "platform/store_dispatch.h"

namespace zqv::platform::store {

// Starts the client; true offline.
bool Init();
void Shutdown();
bool IsRunning();

// Warning messages of the client go to this hook (none offline).
using WarningHook = void (*)(int severity, const char* text);
void SetWarningHook(WarningHook hook);

// Crash reports: offline nothing is written.
void SetMiniDumpComment(const char* comment);
void WriteMiniDump(uint32_t exceptionCode, void* exceptionInfo, uint32_t buildId);

// The overlay: never enabled offline.
bool IsOverlayEnabled();
// The corner of the overlay's notification pop-ups (the client's values).
enum NotificationPosition : int32_t {
  kNotifyTopLeft = 0,
  kNotifyTopRight = 1,
  kNotifyBottomLeft = 2,
  kNotifyBottomRight = 3,
};
// Offline the corner is only kept, so it can be read back.
void SetOverlayNotificationPosition(int32_t position);
int32_t GetOverlayNotificationPosition();
void ActivateOverlayWebPage(const char* url);
// Opens the overlay on one of its pages ("Achievements", ...) or on a
// user's page ("steamid"); offline nothing opens.
void ActivateOverlay(const char* page);
void ActivateOverlayToUser(const char* page, uint64_t userId);
// Called with true when the overlay opens and false when it closes.
using OverlayCallback = void (*)(bool active);
void SetOverlayCallback(OverlayCallback callback);

// The signed-in user: offline a fixed local user whose id comes from the
// environment variable ZQV_USER_ID (decimal, default 1) and whose persona
// name comes from ZQV_USER_NAME (default "Player"), read on every call.
// *validSetting (when given) is false when ZQV_USER_ID is set but no id.
uint64_t GetSignedInUserId(bool* validSetting = nullptr);
// The persona name of a user, UTF-8: the signed-in user's, else the one
// the offline store's personas file gives; empty when none does.
std::string GetPersonaName(uint64_t userId);

// The store's callback pump: delivers the answers that are due, on the
// calling thread (the render device's outermost scene end).
void RunCallbacks();

// The client's controller interface ("SteamController006"): controllers,
// action sets and actions are 64-bit handles, 0 meaning none.
class ControllerApi {
 public:
  static const int32_t kMaxControllers = 16;
  struct AnalogData {
    float x = 0.0f;
    float y = 0.0f;
    bool active = false;
  };

  virtual ~ControllerApi() = default;
  virtual bool Init() = 0;
  virtual bool Shutdown() = 0;
  virtual void RunFrame() = 0;
  // Fills kMaxControllers slots, 0 where no controller is; returns the count.
  virtual int32_t GetConnectedControllers(uint64_t* handles) = 0;
  virtual uint64_t GetActionSetHandle(const char* name) = 0;
  virtual uint64_t GetDigitalActionHandle(const char* name) = 0;
  virtual uint64_t GetAnalogActionHandle(const char* name) = 0;
  virtual uint64_t GetCurrentActionSet(uint64_t controller) = 0;
  virtual void ActivateActionSet(uint64_t controller, uint64_t actionSet) = 0;
  virtual bool GetDigitalActionData(uint64_t controller, uint64_t action) = 0;
  virtual AnalogData GetAnalogActionData(uint64_t controller, uint64_t action) = 0;
  virtual void TriggerVibration(uint64_t controller, uint16_t left, uint16_t right) = 0;
};

// The controller interface in use: offline one without controllers, sets or
// actions (every handle 0), unless SetController put another in its place.
ControllerApi* Controller();
// Null goes back to the offline interface; the caller keeps ownership.
void SetController(ControllerApi* api);

}  // namespace zqv::platform::store

// Stand-in for the store client's service API. The game runs offline: the
// start-up succeeds, there is no overlay, no mini-dump is written and no
// callback ever arrives. Callers keep their store calls, so a real client
// can take this one's place.
#pragma once

#include <cstdint>
#include <string>

namespace platform::store {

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
void SetOverlayNotificationPosition(int32_t position);
void ActivateOverlayWebPage(const char* url);
// Called with true when the overlay opens and false when it closes.
using OverlayCallback = void (*)(bool active);
void SetOverlayCallback(OverlayCallback callback);

// The signed-in user: offline a fixed local user whose id comes from the
// environment variable ZQV_USER_ID (decimal, default 1) and whose persona
// name comes from ZQV_USER_NAME (default "Player"), read on every call.
// *validSetting (when given) is false when ZQV_USER_ID is set but no id.
uint64_t GetSignedInUserId(bool* validSetting = nullptr);
// The persona name of a user, UTF-8; empty for anyone but the signed-in user.
std::string GetPersonaName(uint64_t userId);

// Delivers pending callbacks; offline there are none.
void RunCallbacks();

}  // namespace platform::store

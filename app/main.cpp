// The game's process entry: the main thread's record, the store client
// around the application, and the last catch.
#include <cstdio>
#include <exception>

#include "application.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "platform/platform.h"
#include "platform/store_client.h"

namespace zqv {

namespace {

// The store overlay's open and close, told to every screen.
struct CSteamCallback {
  CSteamCallback() { platform::store::SetOverlayCallback(&OnOverlay); }
  ~CSteamCallback() { platform::store::SetOverlayCallback(nullptr); }
  static void OnOverlay(bool active) {
    cXEventControl* screens = GetKernel()->m_eventControl;
    if (screens != nullptr) screens->Broadcast(active ? "STEAM_GameOverlayActivated" : "STEAM_GameOverlayDeactivated");
  }
};
void OnStoreWarning(int, const char* text) { platform::DebuggerOutput(text); }

int RunWithStore(int argc, char** argv) {
  const CSteamCallback overlay;
  platform::store::Init();
  platform::store::SetWarningHook(&OnStoreWarning);
  const int result = ApplicationMain(argc, argv);
  platform::store::Shutdown();
  return result;
}

// ApplicationMain answers 1 after a normal run; the shell expects 0 for that.
int ExitCode(int result) { return result == 1 ? 0 : 1; }

}  // namespace

}  // namespace zqv

int main(int argc, char** argv) {
  zqv::GetMainThread();
  if (zqv::platform::IsDebuggerAttached()) return zqv::ExitCode(zqv::RunWithStore(argc, argv));
  try {
    return zqv::ExitCode(zqv::RunWithStore(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unhandled exception: %s\n", e.what());
    return 255;
  } catch (...) {
    return 255;
  }
}

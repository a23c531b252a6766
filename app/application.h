// The application around the kernel: its switches, creation flags, name and
// the three callbacks the kernel runs.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/kernel.h"
#include "script_services.h"

namespace zqv {

class cWebDebugServer;

// What the game keeps beside its kernel (which owns it and deletes it after
// its last component, so a table script deleted with the screens still
// reaches these): the table script's services and the developer's debug
// server.
class cApplication : public iKernelApplication {
 public:
  cApplication();
  ~cApplication() override;

  cWebDebugServer* GetDebugServer() const { return m_debugServer.get(); }
  // Null when one runs already.
  cWebDebugServer* StartDebugServer(cXKernel* kernel, int32_t port);
  void StopDebugServer(cXKernel* kernel);

 private:
  cScriptServiceSet m_scriptServices;
  std::unique_ptr<cWebDebugServer> m_debugServer;
};

// The kernel's application object; null when the kernel has none.
cApplication* GetApplication(cXKernel* kernel);

extern const uint32_t kApplicationFlags;

int ApplicationMain(int argc, char** argv);
// The switches, components, flags, callbacks and name ApplicationMain gives
// the kernel before it runs it.
void ConfigureApplication(cXKernel* kernel);
// The entry of a build of the minigames alone: no out-of-memory handler, no
// switches (so every switch is dropped), the name "vollmark_briv". Nothing
// in this program calls it.
int AlternateApplicationMain(int argc, char** argv);
void ConfigureAlternateApplication(cXKernel* kernel);
void OnOutOfMemory();
// Creates the hidden main window, starts the render device, checks the
// components and registers the screens, "menu" first.
bool OnApplicationStart(cXKernel* kernel);
bool OnApplicationFrame(cXKernel* kernel);
// Stops the debug server, if one runs, before the components go.
bool OnApplicationExit(cXKernel* kernel);

// With the switch "debugServer" (registered only by builds with the option
// ZQV_DEBUG_SERVER): the kernel's application's debug server, attached to
// the log and the table script. Null without the switch, without an
// application or when one runs already.
cWebDebugServer* StartDebugServer(cXKernel* kernel, int32_t port = 12345);
// Detaches it from the log and stops it; it stays allocated for the scripts
// until the application goes.
void StopDebugServer(cXKernel* kernel);

}  // namespace zqv

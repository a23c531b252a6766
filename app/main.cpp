// The game's process entry and its three application callbacks.
#include <cstdio>
#include <exception>
#include <new>

#include "fs/file_system.h"
#include "fs/mem_file.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "platform/platform.h"

namespace {

const uint32_t kApplicationFlags =
    CXKERNEL_FLAG_WINDOW | CXKERNEL_FLAG_D3D | CXKERNEL_FLAG_TEXTURE | CXKERNEL_FLAG_SPRITE | CXKERNEL_FLAG_CAMERA |
    CXKERNEL_FLAG_CLOCK | CXKERNEL_FLAG_FONT | CXKERNEL_FLAG_OBJECT | CXKERNEL_FLAG_CONTROLL |
    CXKERNEL_FLAG_EVENTCONTROL | CXKERNEL_FLAG_SHADER | CXKERNEL_FLAG_VARIABLE | CXKERNEL_FLAG_SOUND |
    CXKERNEL_FLAG_SCOREBOARD | CXKERNEL_FLAG_RENDERTARGET | CXKERNEL_FLAG_ACHIEVEMENTS | CXKERNEL_FLAG_DEBUG |
    CXKERNEL_FLAG_ATLAS;

void OnOutOfMemory() {
  std::printf("Memory allocation failed, terminating\n");
  std::fflush(stdout);
  std::set_new_handler(nullptr);
}

bool OnApplicationStart(cXKernel* kernel) {
  if (kernel == nullptr || kernel->m_window == nullptr) {
    cXDebug::WaitLogWritten();
    return false;
  }
  cXDebug::WaitLogWritten();
  return true;
}

bool OnApplicationFrame(cXKernel* kernel) { return kernel != nullptr && kernel->m_eventControl != nullptr; }

bool OnApplicationExit(cXKernel*) { return true; }

int ApplicationMain(int argc, char** argv) {
  std::set_new_handler(&OnOutOfMemory);
  cXKernel* kernel = GetKernel();
  for (const char* name : {"vr", "rotate", "safemode", "skipmenu", "skipmenu_gamemode", "skipmenu_player"}) {
    kernel->RegisterSwitch(name);
  }
  kernel->SetConfig(kApplicationFlags, &OnApplicationStart, &OnApplicationFrame, &OnApplicationExit);
  kernel->SetName("Brivanta_Rivovid");
  kernel->Hooks().initFileSystem = [](cXKernel*) { InitFileSystem(); };
  kernel->Hooks().unregisterMemoryFiles = &cFileMan_MemData::UnregisterAll;
  return kernel->Run(argc, argv);
}

}  // namespace

// ApplicationMain answers 1 after a normal run; the shell expects 0 for that.
static int ExitCode(int result) { return result == 1 ? 0 : 1; }

int main(int argc, char** argv) {
  GetMainThread();
  if (platform::IsDebuggerAttached()) return ExitCode(ApplicationMain(argc, argv));
  try {
    return ExitCode(ApplicationMain(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unhandled exception: %s\n", e.what());
    return 255;
  } catch (...) {
    return 255;
  }
}

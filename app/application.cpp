#include "application.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "components.h"
#include "editor/editor_screen.h"
#include "fs/file_system.h"
#include "gfx/camera_manager.h"
#include "gfx/shader_manager.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/thread_pool.h"
#include "kernel/window.h"
#include "menu/loading_screen.h"
#include "menu/main_menu.h"
#include "minigame/state/kocsi3d.h"
#include "online/web_debug_server.h"
#include "platform/platform.h"
#include "platform/store_client.h"
#include "play/pinball_table.h"
#include "play/play_links.h"
#include "script/script_links.h"
#include "sound/sound_manager.h"
#include "table/table_frame.h"

namespace zqv {

const uint32_t kApplicationFlags = CXKERNEL_FLAG_WINDOW | CXKERNEL_FLAG_D3D | CXKERNEL_FLAG_TEXTURE |
                                   CXKERNEL_FLAG_SPRITE | CXKERNEL_FLAG_CAMERA | CXKERNEL_FLAG_CLOCK |
                                   CXKERNEL_FLAG_FONT | CXKERNEL_FLAG_OBJECT | CXKERNEL_FLAG_CONTROLL |
                                   CXKERNEL_FLAG_EVENTCONTROL | CXKERNEL_FLAG_SHADER | CXKERNEL_FLAG_VARIABLE |
                                   CXKERNEL_FLAG_SOUND | CXKERNEL_FLAG_SCOREBOARD | CXKERNEL_FLAG_RENDERTARGET |
                                   CXKERNEL_FLAG_ACHIEVEMENTS | CXKERNEL_FLAG_DEBUG | CXKERNEL_FLAG_ATLAS;

namespace {

// What ApplicationMain answers when the start-up found no content to run
// on; the process's exit code is not 0.
constexpr int kStartUpFailedResult = -1;

// Registers a screen; a refused one is still ours to delete.
void AddScreen(cXEventControl* screens, iBaseEventEntry* screen) {
  if (!screens->AddEntry(screen)) delete screen;
}

}  // namespace

cApplication::cApplication() = default;

cApplication::~cApplication() {
  if (m_debugServer != nullptr && GetScriptServices().debugServer == m_debugServer.get()) {
    GetScriptServices().debugServer = nullptr;
  }
}

cWebDebugServer* cApplication::StartDebugServer(cXKernel* kernel, int32_t port) {
  if (m_debugServer != nullptr) return nullptr;
  m_debugServer = std::make_unique<cWebDebugServer>(kernel, port);
  cXDebug::SetDebugServerHook([](cWebDebugServer* to, LogLevel, const char* text) { to->AddLogLine(text); });
  if (kernel->m_debug != nullptr) kernel->m_debug->SetDebugServer(m_debugServer.get());
  GetScriptServices().debugServer = m_debugServer.get();
  return m_debugServer.get();
}

void cApplication::StopDebugServer(cXKernel* kernel) {
  if (m_debugServer == nullptr) return;
  if (kernel->m_debug != nullptr) kernel->m_debug->SetDebugServer(nullptr);
  m_debugServer->Stop();
}

cApplication* GetApplication(cXKernel* kernel) {
  return kernel != nullptr ? dynamic_cast<cApplication*>(kernel->GetApplication()) : nullptr;
}

cWebDebugServer* StartDebugServer(cXKernel* kernel, int32_t port) {
  cApplication* application = GetApplication(kernel);
  if (application == nullptr || !kernel->HasSwitch("debugServer")) return nullptr;
  return application->StartDebugServer(kernel, port);
}

void StopDebugServer(cXKernel* kernel) {
  if (cApplication* application = GetApplication(kernel)) application->StopDebugServer(kernel);
}

void OnOutOfMemory() {
  std::printf("Memory allocation failed, terminating\n");
  std::fflush(stdout);
  std::set_new_handler(nullptr);
}

bool OnApplicationStart(cXKernel* kernel) {
  if (kernel == nullptr || kernel->m_window == nullptr) return false;

  // Without its content the game has nothing to show: it says why and opens
  // no window, so the main loop ends at once.
  const std::string& failure = GetFileSystemStartFailure();
  if (!failure.empty()) {
    XLog(LOG_FATAL, "Application", "Cannot start: %s", failure.c_str());
    platform::ShowMessageBox("The game cannot start: " + failure + ".", kernel->GetName(),
                             platform::MessageBoxButtons::Ok, platform::MessageBoxResult::Ok);
    return false;
  }

  // The main window starts hidden; the menu shows it.
  sWindowSettings settings;
  settings.Set("main", "Brivanta Rivovid", 512, 908);
  settings.fullscreen = 0;
  settings.visible = 0;
  kernel->m_window->Configure(settings);

  SetKernelVariableInt(kernel, "graphics.core.d3d.shader", 1);
  kernel->InitRenderDevice();

  if (kernel->m_window == nullptr || kernel->m_d3d == nullptr || kernel->m_manTexture == nullptr ||
      kernel->m_manObject == nullptr || kernel->m_clock == nullptr || kernel->m_eventControl == nullptr ||
      kernel->m_manFont == nullptr || kernel->m_scoreBoard == nullptr) {
    return false;
  }

  cManCamera* camera = kernel->m_manCamera;
  if (camera != nullptr) camera->SetNearFar(0.01f, 1000.0f);
  if (kernel->m_manSound != nullptr) kernel->m_manSound->SetDistanceModel(false);
  if (kernel->m_controll != nullptr) kernel->m_controll->SetCursorHideDelay(5.0f);
  if (camera != nullptr) camera->ResetMatrices();
  platform::store::SetOverlayNotificationPosition(1);
  SetKernelVariableInt(kernel, "kernel.fileman.convertolower", 0);
  // Registered now, compiled at its first draw.
  if (kernel->m_manShader != nullptr) kernel->m_manShader->GetShader("shader/", "standard", 1);

  cXEventControl* screens = kernel->m_eventControl;
  AddScreen(screens, new c_menu("menu"));
  AddScreen(screens, new c_LoadingScreen("loading"));
  AddScreen(screens, new c_pinballtable("game"));
  // The table makes its minigame itself; it is never in the screen list.
  SetMinigameFactory([](const char* screenName) -> iBaseEventEntry* { return new Kocsi3D(screenName); });
  // The table editor exists only with its switch, and then starts first.
  if (kernel->HasSwitch("editor")) {
    AddScreen(screens, new c_Editor("editor"));
    screens->SetNextEntry(screens->Find("editor"));
  } else {
    screens->SetNextEntry(screens->Find("menu"));
  }

  StartDebugServer(kernel);
  kernel->m_clock->Reset();
  cXDebug::WaitLogWritten();
  return true;
}

bool OnApplicationFrame(cXKernel* kernel) {
  // Read at every frame, not kept from the first: a kept pointer outlives
  // its kernel, and a later kernel in the same process would step the freed
  // screens of the first.
  cXEventControl* screens = kernel != nullptr ? kernel->m_eventControl : nullptr;
  if (screens == nullptr) return false;
  screens->Update();
  return true;
}

// The kernel runs this before it deletes its first component.
bool OnApplicationExit(cXKernel* kernel) {
  StopDebugServer(kernel);
  // The last frame's physics step may still run on its worker, reading the
  // clock and the rest that the kernel deletes next: let it end first.
  GetPhysicsPool().WaitIdle();
  return true;
}

void ConfigureAlternateApplication(cXKernel* kernel) {
  RegisterApplicationComponents(kernel);
  kernel->SetConfig(kApplicationFlags, &OnApplicationStart, &OnApplicationFrame, &OnApplicationExit);
  kernel->SetName("vollmark_briv");
}

int AlternateApplicationMain(int argc, char** argv) {
  cXKernel* kernel = GetKernel();
  ConfigureAlternateApplication(kernel);
  return kernel->Run(argc, argv);
}

void ConfigureApplication(cXKernel* kernel) {
  for (const char* name : {"vr", "rotate", "safemode", "skipmenu", "skipmenu_gamemode", "skipmenu_player", "editor"}) {
    kernel->RegisterSwitch(name);
  }
#ifdef ZQV_DEBUG_SERVER
  kernel->RegisterSwitch("debugServer");
#endif
  RegisterApplicationComponents(kernel);
  kernel->SetConfig(kApplicationFlags, &OnApplicationStart, &OnApplicationFrame, &OnApplicationExit);
  kernel->SetName("Brivanta_Rivovid");
}

int ApplicationMain(int argc, char** argv) {
  std::set_new_handler(&OnOutOfMemory);
  cXKernel* kernel = GetKernel();
  ConfigureApplication(kernel);
  const int result = kernel->Run(argc, argv);
  return GetFileSystemStartFailure().empty() ? result : kStartUpFailedResult;
}

}  // namespace zqv

#include "kernel/window.h"

#include <GLFW/glfw3.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/locks.h"
#include "kernel/thread_task.h"
#include "kernel/window_x11.h"
#include "platform/platform.h"

// From GLFW's native access; declared here so that the X11 headers and their
// macros stay out of the engine.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace zqv {

namespace {

// Taken under the render-device lock (a frame asks for its window), never
// around it: the flush a window switch needs runs before the lock is taken.
cXCriticalSection& WindowLock() {
  static cXCriticalSection lock(LOCK_RANK_WINDOW, "window");
  return lock;
}

// The hooks the app installs at start-up.
struct sWindowHooksPart : iKernelApplicationPart {
  sWindowHooks hooks;
};

sWindowHooks& WindowHooks() { return GetKernel()->GetApplicationPart<sWindowHooksPart>().hooks; }
cXWindow* g_component = nullptr;  // the callbacks' way back to the component

const int32_t kMinWidth = 320;
const int32_t kMinHeight = 200;
const char* const kEngineConfig = "engine_config.xml";

int32_t OrientationOf(int32_t width, int32_t height) { return width < height ? 0x11 : 0x102; }

void CopyTitle(char (&field)[128], const char* text) {
  std::memset(field, 0, sizeof(field));
  if (text != nullptr) std::strncpy(field, text, sizeof(field) - 1);
}

struct sProfile {
  const char* name;
  int32_t width;
  int32_t height;
  int32_t highDensity;
};

const sProfile kProfiles[] = {
    {"3:2", 400, 600, 0},       {"4:3", 450, 600, 0},       {"5:3", 360, 600, 0},
    {"16:9", 337, 600, 0},      {"16:10", 375, 600, 0},     {"17:10", 352, 600, 0},
    {"19.5:9", 369, 800, 0},    {"21:9", 342, 800, 0},      {"iphone3gs", 320, 480, 0},
    {"iphone4", 640, 960, 1},   {"iphone4s", 640, 960, 1},  {"iphone5", 640, 1136, 1},
    {"iphone5s", 640, 1136, 1}, {"iphone6", 750, 1334, 1},  {"iphone6 plus", 1080, 1920, 1},
    {"ipad", 768, 1024, 0},     {"ipadmini", 768, 1024, 0}, {"ipad2", 768, 1024, 0},
    {"ipad3", 1536, 2048, 1},   {"ipad4", 1536, 2048, 1},
};

bool CompareVideoModes(const sWindowSettings& a, const sWindowSettings& b) {
  if (a.width != b.width) return a.width < b.width;
  if (a.height != b.height) return a.height < b.height;
  return a.refresh < b.refresh;
}

// --- GLFW callbacks (main thread, inside glfwPollEvents) ---------------------

void OnError(int code, const char* description) {
  XLog(LOG_ERROR, "cXWindow", "%d %s", code, description != nullptr ? description : "");
}

void OnMonitor(GLFWmonitor*, int) {
  XThreadTask::RunOnMainThread([] {
    if (g_component != nullptr) g_component->RefreshMonitors();
  });
}

void OnWindowPos(GLFWwindow* handle, int x, int y) {
  XThreadTask::RunOnMainThread([handle, x, y] {
    if (g_component == nullptr) return;
    for (size_t i = 0; i < g_component->GetWindowCount(); ++i) {
      cWindow* window = g_component->GetWindow(i);
      if (window->GetHandle() != handle) continue;
      window->Settings().x = x;
      window->Settings().y = y;
      return;
    }
  });
}

void OnFramebufferSize(GLFWwindow* handle, int width, int height) {
  width = std::max(width, kMinWidth);
  height = std::max(height, kMinHeight);
  XThreadTask::RunOnMainThread([handle, width, height] {
    if (g_component == nullptr) return;
    for (size_t i = 0; i < g_component->GetWindowCount(); ++i) {
      cWindow* window = g_component->GetWindow(i);
      if (window->GetHandle() != handle) continue;
      window->Settings().width = width;
      window->Settings().height = height;
      if (const auto hook = WindowHooks().requestResize) hook(g_component->GetKernel());
      return;
    }
  });
}

void OnScroll(GLFWwindow*, double x, double y) {
  XThreadTask::RunOnMainThread([x, y] {
    const auto addScroll = WindowHooks().addScroll;
    if (g_component != nullptr && addScroll != nullptr) {
      addScroll(g_component->GetKernel(), static_cast<float>(x), static_cast<float>(y));
    }
  });
}

// Every press and release goes to the input, which shows each for a frame
// even when both come between two frames; repeats change nothing.
void OnKey(GLFWwindow*, int key, int, int action, int) {
  const auto keyEvent = WindowHooks().keyEvent;
  if (action == GLFW_REPEAT || g_component == nullptr || keyEvent == nullptr) return;
  keyEvent(g_component->GetKernel(), key, action == GLFW_PRESS);
}

// The input polls buttons once a frame; a press is also queued, so a click
// that begins and ends within one slow frame still counts for a frame.
void OnMouseButton(GLFWwindow*, int button, int action, int) {
  const auto queueMouseButton = WindowHooks().queueMouseButton;
  if (action != GLFW_PRESS || queueMouseButton == nullptr || g_component == nullptr) return;
  queueMouseButton(g_component->GetKernel(), button);
}

void OnClose(GLFWwindow* handle) {
  cXKernel* kernel = g_component != nullptr ? g_component->GetKernel() : nullptr;
  const std::string caption = kernel != nullptr ? kernel->GetName() : std::string();
  platform::MessageBoxResult answer = platform::ShowMessageBox(
      "Are you sure you want to exit?", caption, platform::MessageBoxButtons::OkCancel, platform::MessageBoxResult::Ok);
  if (answer != platform::MessageBoxResult::Ok) glfwSetWindowShouldClose(handle, GLFW_FALSE);
}

}  // namespace

// --- sWindowSettings ----------------------------------------------------------

void sWindowSettings::Set(const char*, const char* text, int32_t top, int32_t left, int32_t w, int32_t h,
                          sMonitorInfo* on) {
  CopyTitle(title, text);
  y = top;
  x = left;
  width = w;
  height = h;
  monitor = on;
  highDensity = 0;
  fullscreen = 0;
  refresh = 60;
  focused = 1;
  visible = 1;
  orientation = OrientationOf(w, h);
}

void sWindowSettings::Set(const char* name, const char* text, int32_t w, int32_t h) {
  Set(name, text, 0, 0, w, h, nullptr);
}

void sWindowSettings::SetSize(int32_t w, int32_t h) {
  width = w;
  height = h;
}

void sWindowSettings::SetOrientation(int32_t requested) {
  int32_t result = requested;
  if (requested & (ORIENTATION_PORTRAIT | ORIENTATION_PORTRAIT_UPSIDE)) result |= ORIENTATION_PORTRAIT_CLASS;
  if (requested & (ORIENTATION_LANDSCAPE | ORIENTATION_LANDSCAPE_FLIPPED)) result |= ORIENTATION_LANDSCAPE_CLASS;
  if ((result & orientation) != 0) return;
  std::swap(width, height);
  orientation = result;
}

void sWindowSettings::ApplyProfile(const char* name) {
  const int32_t remembered = orientation;
  if ((orientation & ORIENTATION_PORTRAIT_CLASS) == 0) {
    std::swap(width, height);
    orientation = ORIENTATION_PORTRAIT_CLASS;
  }
  if (name != nullptr) {
    for (const sProfile& profile : kProfiles) {
      if (std::strcmp(profile.name, name) != 0) continue;
      width = profile.width;
      height = profile.height;
      highDensity = profile.highDensity;
      break;
    }
  }
  SetOrientation(remembered);
}

// --- engine_config.xml ----------------------------------------------------------

bool ReadEngineWindowConfig(const std::string& xml, sWindowSettings* settings, sEngineWindowConfig* config) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* root = document.RootElement();
  if (root == nullptr) return false;
  for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const char* name = element->Name();
    if (std::strcmp(name, "window") == 0) {
      const char* close = element->Attribute("close");
      if (close != nullptr && std::strcmp(close, "safe") == 0) config->safeClose = true;
      if (const char* title = element->Attribute("title")) {
        config->hasTitle = true;
        config->title = title;
      }
      continue;
    }
    if (std::strcmp(name, "screen") != 0) continue;
    if (const char* id = element->Attribute("id")) {
      settings->ApplyProfile(id);
    } else {
      bool width = element->QueryIntAttribute("x", &settings->width) == tinyxml2::XML_SUCCESS;
      bool height = element->QueryIntAttribute("y", &settings->height) == tinyxml2::XML_SUCCESS;
      if (!width || !height) continue;
    }
    float scale = 0.0f;
    if (element->QueryFloatAttribute("scale", &scale) != tinyxml2::XML_SUCCESS) continue;
    bool rotate = false;
    element->QueryBoolAttribute("rotate", &rotate);
    settings->SetOrientation(rotate ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT);
    settings->width = static_cast<int32_t>(static_cast<float>(settings->width) * scale);
    settings->height = static_cast<int32_t>(static_cast<float>(settings->height) * scale);
    bool fullscreen = false;
    if (element->QueryBoolAttribute("fullscreen", &fullscreen) == tinyxml2::XML_SUCCESS) {
      settings->fullscreen = fullscreen ? 1 : 0;
    }
  }
  return true;
}

void FitToAvailableHeight(sWindowSettings* settings, int32_t availableHeight) {
  if (availableHeight <= 0 || settings->height <= availableHeight) return;
  const float factor = static_cast<float>(availableHeight) / static_cast<float>(settings->height);
  settings->width = static_cast<int32_t>(factor * static_cast<float>(settings->width));
  settings->height = availableHeight;
}

int32_t GetTaskbarHeight() {
  GLFWmonitor* primary = glfwGetPrimaryMonitor();
  if (primary == nullptr) return 0;
  const GLFWvidmode* mode = glfwGetVideoMode(primary);
  int x = 0, y = 0, width = 0, height = 0;
  glfwGetMonitorWorkarea(primary, &x, &y, &width, &height);
  if (mode == nullptr || height <= 0 || height >= mode->height) return 0;
  return mode->height - height;
}

// --- cWindow --------------------------------------------------------------------

cWindow::~cWindow() { Destroy(); }

void cWindow::Destroy() {
  if (m_window != nullptr) {
    glfwDestroyWindow(m_window);
    x11_windows::Forget(m_window);
  }
  m_window = nullptr;
}

void cWindow::ApplySettings(const sWindowSettings& settings) {
  if (m_window != nullptr) {
    const bool shown = glfwGetWindowAttrib(m_window, GLFW_VISIBLE) != 0;
    if ((settings.visible != 0) != shown) {
      if (settings.visible != 0) {
        glfwShowWindow(m_window);
      } else {
        glfwHideWindow(m_window);
      }
    }
  }
  cXKernel* kernel = g_component != nullptr ? g_component->GetKernel() : nullptr;
  if (const auto setDensityFactor = WindowHooks().setDensityFactor) {
    setDensityFactor(kernel, static_cast<float>(m_settings.highDensity + 1));
  }
  m_settings = settings;
  if (m_settings.visible == 0) return;
  Place(m_settings);
  if (const auto hook = WindowHooks().requestResize) hook(kernel);
}

void cWindow::ApplyMonitor(const sWindowSettings& settings) { Place(settings); }

void cWindow::Place(const sWindowSettings& settings) {
  if (m_window == nullptr) return;
  if (settings.fullscreen != 0 && settings.monitor != nullptr && settings.monitor->monitor != nullptr) {
    glfwSetWindowMonitor(m_window, settings.monitor->monitor, 0, 0, settings.width, settings.height, settings.refresh);
    return;
  }
  int x = 0;
  int y = 0;
  if (settings.monitor != nullptr && settings.monitor->monitor != nullptr) {
    const GLFWvidmode* mode = glfwGetVideoMode(settings.monitor->monitor);
    int monitorX = 0, monitorY = 0;
    glfwGetMonitorPos(settings.monitor->monitor, &monitorX, &monitorY);
    if (mode != nullptr) {
      x = static_cast<int>(mode->width * 0.5 - settings.width * 0.5 + monitorX);
      y = static_cast<int>(mode->height * 0.5 - settings.height * 0.5 + monitorY);
    }
  }
  glfwSetWindowMonitor(m_window, nullptr, x, y, settings.width, settings.height, GLFW_DONT_CARE);
}

void cWindow::ToggleFullscreen() {
  sWindowSettings settings = m_settings;
  settings.fullscreen = settings.fullscreen != 0 ? 0 : 1;
  ApplySettings(settings);
}

void cWindow::Close() {
  if (m_window != nullptr) glfwSetWindowShouldClose(m_window, GLFW_TRUE);
}

bool cWindow::IsShown() const { return m_window != nullptr && glfwGetWindowAttrib(m_window, GLFW_VISIBLE) != 0; }

uint64_t cWindow::GetNativeHandle() const {
  if (m_window == nullptr) return 0;
  return static_cast<uint64_t>(glfwGetX11Window(m_window));
}

// --- cXWindow -------------------------------------------------------------------

void cXWindow::SetHooks(const sWindowHooks& hooks) { WindowHooks() = hooks; }
const sWindowHooks& cXWindow::GetHooks() { return WindowHooks(); }

cXWindow::cXWindow(cXKernel* kernel) : m_kernel(kernel) {
  g_component = this;
  const std::string limit = kernel != nullptr ? kernel->GetSwitchValue("limitFPS") : std::string();
  if (!limit.empty()) m_frameLimit = std::stoi(limit);
  glfwSetErrorCallback(&OnError);
  glfwInitHint(GLFW_COCOA_MENUBAR, GLFW_FALSE);
  if (glfwInit() == GLFW_TRUE) {
    m_glfwReady = true;
    glfwSetMonitorCallback(&OnMonitor);
    RefreshMonitors();
  } else {
    std::printf("Failed to initialize GLFW\n");
    std::fflush(stdout);
  }
}

cXWindow::~cXWindow() {
  for (sMonitorInfo* monitor : m_monitors) delete monitor;
  m_monitors.clear();
  {
    cXScopedLock guard(WindowLock());
    for (cWindow* window : m_windows) delete window;
    m_windows.clear();
    m_current = nullptr;
  }
  if (m_glfwReady) glfwTerminate();
  if (g_component == this) g_component = nullptr;
}

size_t cXWindow::GetWindowCount() {
  cXScopedLock guard(WindowLock());
  return m_windows.size();
}

cWindow* cXWindow::GetWindow(size_t index) {
  cXScopedLock guard(WindowLock());
  return index < m_windows.size() ? m_windows[index] : nullptr;
}

cWindow* cXWindow::FindByHandle(GLFWwindow* handle) {
  for (cWindow* window : m_windows) {
    if (window->m_window == handle) return window;
  }
  return nullptr;
}

void cXWindow::Broadcast(const char* text) {
  if (m_kernel != nullptr && m_kernel->m_eventControl != nullptr) m_kernel->m_eventControl->Broadcast(text);
}

void cXWindow::RefreshMonitors() {
  if (!m_glfwReady) return;
  int count = 0;
  GLFWmonitor** connected = glfwGetMonitors(&count);
  if (static_cast<size_t>(count) == m_monitors.size()) return;
  for (auto it = m_monitors.begin(); it != m_monitors.end();) {
    bool present = false;
    for (int i = 0; i < count; ++i) present = present || connected[i] == (*it)->monitor;
    if (present) {
      ++it;
      continue;
    }
    delete *it;
    it = m_monitors.erase(it);
  }
  for (int i = 0; i < count; ++i) {
    int x = 0, y = 0;
    glfwGetMonitorPos(connected[i], &x, &y);
    bool known = false;
    for (sMonitorInfo* monitor : m_monitors) {
      int knownX = 0, knownY = 0;
      glfwGetMonitorPos(monitor->monitor, &knownX, &knownY);
      known = known || monitor->monitor == connected[i] || (knownX == x && knownY == y);
    }
    if (known) continue;
    auto* info = new sMonitorInfo();
    info->monitor = connected[i];
    int modeCount = 0;
    const GLFWvidmode* modes = glfwGetVideoModes(connected[i], &modeCount);
    for (int m = 0; m < modeCount; ++m) {
      sWindowSettings mode;
      mode.width = modes[m].width;
      mode.height = modes[m].height;
      mode.refresh = modes[m].refreshRate;
      mode.orientation = OrientationOf(mode.width, mode.height);
      mode.monitor = info;
      info->modes.push_back(mode);
    }
    std::sort(info->modes.begin(), info->modes.end(), &CompareVideoModes);
    info->modes.erase(std::unique(info->modes.begin(), info->modes.end(),
                                  [](const sWindowSettings& a, const sWindowSettings& b) {
                                    return a.width == b.width && a.height == b.height && a.refresh == b.refresh &&
                                           a.monitor == b.monitor;
                                  }),
                      info->modes.end());
    if (const GLFWvidmode* current = glfwGetVideoMode(connected[i])) {
      for (size_t m = 0; m < info->modes.size(); ++m) {
        const sWindowSettings& mode = info->modes[m];
        if (mode.width == current->width && mode.height == current->height && mode.refresh == current->refreshRate) {
          info->currentMode = static_cast<int32_t>(m);
          break;
        }
      }
    }
    m_monitors.push_back(info);
  }
}

void cXWindow::PollEvents() {
  if (!m_glfwReady) return;
  {
    // Before GLFW's poll, which drops a window's DestroyNotify.
    cXScopedLock guard(WindowLock());
    for (cWindow* window : m_windows) {
      if (window->m_window != nullptr && x11_windows::IsGone(window->m_window)) window->m_gone = true;
    }
  }
  glfwPollEvents();
}

void cXWindow::FlushBeforeSwitch() {
  if (const auto hook = WindowHooks().flushRenderStates) hook(m_kernel);
}

void cXWindow::SwitchTo(cWindow* window) {
  if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end()) {
    m_current = nullptr;
    if (m_glfwReady) glfwMakeContextCurrent(nullptr);
    return;
  }
  m_current = window;
  // A destroyed window's context is not bound again: binding reads its size.
  if (m_glfwReady) glfwMakeContextCurrent(window->m_gone ? nullptr : window->m_window);
}

void cXWindow::MakeCurrent(cWindow* window) {
  FlushBeforeSwitch();
  cXScopedLock guard(WindowLock());
  SwitchTo(window);
}

void cXWindow::SelectWindow(uint32_t index) {
  FlushBeforeSwitch();
  cXScopedLock guard(WindowLock());
  if (index < m_windows.size()) SwitchTo(m_windows[index]);
}

cWindow* cXWindow::GetCurrentWindow() {
  cXScopedLock guard(WindowLock());
  return m_current;
}

bool cXWindow::IsCurrentWindowGone(bool askServer) {
  cXScopedLock guard(WindowLock());
  if (m_current == nullptr || m_current->m_window == nullptr || !m_glfwReady) return false;
  if (!m_current->m_gone && x11_windows::IsGone(m_current->m_window, askServer)) m_current->m_gone = true;
  return m_current->m_gone;
}

cWindow* cXWindow::GetFocusedWindow() {
  cXScopedLock guard(WindowLock());
  for (cWindow* window : m_windows) {
    if (window->m_settings.focused != 0) return window;
  }
  return nullptr;
}

sWindowSettings* cXWindow::GetWindowSettings() {
  cXScopedLock guard(WindowLock());
  return m_current != nullptr ? &m_current->m_settings : nullptr;
}

void cXWindow::ApplyWindowSettings(const sWindowSettings* settings) {
  cXScopedLock guard(WindowLock());
  if (m_current != nullptr && settings != nullptr) m_current->ApplySettings(*settings);
}

void cXWindow::ApplyMonitor(const sWindowSettings& settings) {
  cXScopedLock guard(WindowLock());
  if (m_current != nullptr) m_current->ApplyMonitor(settings);
}

int cXWindow::ToggleFullscreen() {
  cXScopedLock guard(WindowLock());
  if (m_current != nullptr) m_current->ToggleFullscreen();
  return 0;
}

void cXWindow::Configure(sWindowSettings settings) {
  // Nothing is drawn until the new window is bound: one flush covers both
  // switches below.
  FlushBeforeSwitch();
  cXScopedLock guard(WindowLock());
  auto* window = new cWindow();
  m_windows.push_back(window);
  SwitchTo(window);

  const std::string name = m_kernel != nullptr ? m_kernel->GetName() : std::string();
  window->m_title = name + " " + GetBuildDate() + " " + GetBuildId();
  window->m_settings = settings;
  if (window->m_settings.monitor == nullptr && !m_monitors.empty()) window->m_settings.monitor = m_monitors.front();

  if (m_windows.size() == 1) {
    // The file layer answers through the kernel's hook; without it the file
    // counts as missing and the built-in settings stand.
    std::string text;
    auto load = m_kernel != nullptr ? m_kernel->Hooks().loadTextFile : nullptr;
    if (load == nullptr || !load(kEngineConfig, &text)) {
      XLog(LOG_WARNING, "cXWindow", "Load failed [%s], built-in window settings", kEngineConfig);
    } else {
      sWindowSettings configured = window->m_settings;
      sEngineWindowConfig config;
      if (ReadEngineWindowConfig(text, &configured, &config)) {
        window->m_settings = configured;
        window->m_safeClose = config.safeClose;
        if (config.hasTitle) window->m_title = config.title;
      } else {
        XLog(LOG_ERROR, "cXWindow", "Broken XML [%s], built-in window settings", kEngineConfig);
      }
    }
  }

  if (!m_glfwReady) return;
  sWindowSettings& own = window->m_settings;
  if (own.fullscreen == 0) {
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = primary != nullptr ? glfwGetVideoMode(primary) : nullptr;
    if (mode != nullptr) FitToAvailableHeight(&own, mode->height - GetTaskbarHeight());
  }
  glfwWindowHint(GLFW_VISIBLE, own.visible != 0 ? GLFW_TRUE : GLFW_FALSE);
  GLFWmonitor* fullscreenOn = own.fullscreen != 0 && own.monitor != nullptr ? own.monitor->monitor : nullptr;
  GLFWwindow* share = m_windows.size() > 1 ? m_windows.front()->m_window : nullptr;
  window->m_window = glfwCreateWindow(own.width, own.height, window->m_title.c_str(), fullscreenOn, share);
  if (window->m_window == nullptr) {
    // The window stays listed without a GLFW window; the main loop then ends at once.
    XLog(LOG_ERROR, "cXWindow", "Window creation failed [%s]", window->m_title.c_str());
    glfwTerminate();
    m_glfwReady = false;
    return;
  }
  x11_windows::Watch(window->m_window);
  glfwSetMouseButtonCallback(window->m_window, &OnMouseButton);
  glfwSetWindowSizeLimits(window->m_window, kMinWidth, kMinHeight, GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwSetScrollCallback(window->m_window, &OnScroll);
  glfwSetKeyCallback(window->m_window, &OnKey);
  glfwSetFramebufferSizeCallback(window->m_window, &OnFramebufferSize);
  glfwSetWindowPosCallback(window->m_window, &OnWindowPos);
  if (window->m_safeClose) glfwSetWindowCloseCallback(window->m_window, &OnClose);
  SwitchTo(window);
  window->ApplySettings(window->m_settings);
}

bool cXWindow::Step() {
  std::vector<cWindow*> closing;
  bool anyFocused = false;
  {
    cXScopedLock guard(WindowLock());
    for (cWindow* window : m_windows) {
      if (window->m_window != nullptr) {
        window->m_settings.focused = glfwGetWindowAttrib(window->m_window, GLFW_FOCUSED) != 0 ? 1 : 0;
      }
    }
    for (cWindow* window : m_windows) {
      if (window->m_window == nullptr) continue;
      // A hidden window's close request waits until it is shown; a window
      // destroyed by another client closes at once.
      if (window->m_gone || (glfwWindowShouldClose(window->m_window) && window->m_settings.visible != 0)) {
        closing.push_back(window);
      } else if (glfwGetWindowAttrib(window->m_window, GLFW_VISIBLE) != 0) {
        anyFocused = anyFocused || window->m_settings.focused != 0;
      }
    }
  }
  if (anyFocused != m_focused) {
    Broadcast(anyFocused ? "applicationDidBecomeActive" : "applicationDidEnterBackground");
    m_focused = anyFocused;
  }

  if (closing.empty()) return m_kernel == nullptr || m_kernel->Update();
  FlushBeforeSwitch();
  cXScopedLock guard(WindowLock());
  for (cWindow* window : closing) {
    if (m_windows.empty()) break;
    if (window != m_windows.front()) {
      SwitchTo(m_windows.front());
      glfwSetWindowMonitor(window->m_window, nullptr, 0, 0, kMinWidth, kMinHeight, GLFW_DONT_CARE);
      glfwHideWindow(window->m_window);
      m_windows.erase(std::find(m_windows.begin(), m_windows.end(), window));
      delete window;
    } else {
      for (cWindow* each : m_windows) delete each;
      m_windows.clear();
      m_current = nullptr;
      glfwMakeContextCurrent(nullptr);
    }
  }
  for (cWindow* window : m_windows) window->ApplySettings(window->m_settings);
  return true;
}

void cXWindow::MainLoop() {
  if (m_kernel != nullptr && m_kernel->m_clock != nullptr) m_kernel->m_clock->Reset();
  m_focused = true;
  double frameStart = m_glfwReady ? glfwGetTime() : 0.0;
  while (m_glfwReady && GetWindowCount() != 0) {
    if (m_frameLimit > 0) {
      const double target = 1.0 / m_frameLimit;
      const double ms = (target - (glfwGetTime() - frameStart)) * 1000.0;
      const int sleep = static_cast<int>(ms - 1.5);
      if (sleep > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
      if (ms > 0.0) {
        while (glfwGetTime() - frameStart < target) {
        }
      }
      frameStart = glfwGetTime();
    }
    PollEvents();
    if (!Step()) break;
  }
  Broadcast("applicationDidExit");
  Broadcast("iphone_applicationDidEnterBackground");
  XLog(LOG_INFO, "cXWindow", "Main loop ended");
}

void cXWindow::DispatchTouches(const sTouchPoint* points, int32_t count, int32_t width, int32_t height) {
  auto& slots = m_touchSlots;
  for (int32_t i = 0; i < count; ++i) {
    const sTouchPoint& point = points[i];
    int32_t slot = -1;
    if (point.action == 1) {
      for (const auto& entry : slots) {
        if (entry.first == point.id) slot = entry.second;
      }
      if (slot < 0) {
        slot = 0;
        while (std::any_of(slots.begin(), slots.end(), [slot](const auto& entry) { return entry.second == slot; })) {
          ++slot;
        }
        slots.emplace_back(point.id, slot);
      }
    } else if (point.action == 0) {
      for (auto it = slots.begin(); it != slots.end(); ++it) {
        if (it->first != point.id) continue;
        slot = it->second;
        slots.erase(it);
        break;
      }
      const auto release = WindowHooks().releaseTouch;
      if (slot >= 0 && slot <= 21 && release != nullptr) release(m_kernel, slot + 3);
      continue;
    }
    if (slot < 0) {
      for (const auto& entry : slots) {
        if (entry.first == point.id) slot = entry.second;
      }
    }
    if (slot < 0 || slot > 21 || width <= 0 || height <= 0) continue;
    if (const auto setTouch = WindowHooks().setTouch) {
      setTouch(m_kernel, slot + 3, static_cast<float>(point.x) / static_cast<float>(width),
               static_cast<float>(point.y) / static_cast<float>(height));
    }
  }
}

}  // namespace zqv

// The window component: the application's GLFW windows, the connected
// monitors and the main loop that polls events and runs the frames.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;
struct GLFWmonitor;

namespace zqv {
class cXKernel;
struct sMonitorInfo;

// Orientation flags: 0x1 portrait class, 0x2 landscape class; 0x10 and 0x20
// portrait, 0x100 and 0x200 landscape.
enum WINDOW_ORIENTATION : int32_t {
  ORIENTATION_PORTRAIT_CLASS = 0x1,
  ORIENTATION_LANDSCAPE_CLASS = 0x2,
  ORIENTATION_PORTRAIT = 0x10,
  ORIENTATION_PORTRAIT_UPSIDE = 0x20,
  ORIENTATION_LANDSCAPE = 0x100,
  ORIENTATION_LANDSCAPE_FLIPPED = 0x200,
};

struct sWindowSettings {
  char title[128] = "Default #1";
  int32_t width = 800;
  int32_t height = 600;
  int32_t y = 0;
  int32_t x = 0;
  int32_t highDensity = 0;  // the render device's density factor is this + 1
  int32_t fullscreen = 0;
  int32_t refresh = 60;
  int32_t orientation = 0x102;
  int32_t focused = 1;
  int32_t visible = 1;
  sMonitorInfo* monitor = nullptr;

  // The name is not stored.
  void Set(const char* name, const char* title, int32_t y, int32_t x, int32_t width, int32_t height,
           sMonitorInfo* monitor);
  void Set(const char* name, const char* title, int32_t width, int32_t height);
  void SetSize(int32_t width, int32_t height);
  // Swaps width and height when the request changes portrait to landscape or back.
  void SetOrientation(int32_t requested);
  // Sets the size of a named device profile ("16:9", "ipad3", ...), keeping the orientation.
  void ApplyProfile(const char* name);
};

struct sMonitorInfo {
  std::vector<sWindowSettings> modes;  // distinct video modes, sorted
  int32_t currentMode = 0;
  GLFWmonitor* monitor = nullptr;
};

class cWindow {
 public:
  cWindow() = default;
  ~cWindow();
  cWindow(const cWindow&) = delete;
  cWindow& operator=(const cWindow&) = delete;

  void ApplySettings(const sWindowSettings& settings);
  void ApplyMonitor(const sWindowSettings& settings);
  void ToggleFullscreen();
  // Asks to close; the main loop handles it on the next frame.
  void Close();
  // The X11 window id, 0 without a GLFW window.
  uint64_t GetNativeHandle() const;

  // True while the window is shown on screen.
  bool IsShown() const;
  GLFWwindow* GetHandle() const { return m_window; }
  sWindowSettings& Settings() { return m_settings; }
  const std::string& GetTitle() const { return m_title; }
  bool HasSafeClose() const { return m_safeClose; }

 private:
  friend class cXWindow;
  void Place(const sWindowSettings& settings);
  void Destroy();

  GLFWwindow* m_window = nullptr;
  sWindowSettings m_settings;
  std::string m_title;
  bool m_safeClose = false;
  bool m_gone = false;  // destroyed by another X client: closed without asking
};

// What the window layer calls in the render device and the input component,
// which live in areas that are built apart; each entry may stay null.
struct sWindowHooks {
  void (*flushRenderStates)(cXKernel*) = nullptr;
  void (*requestResize)(cXKernel*) = nullptr;
  void (*setDensityFactor)(cXKernel*, float factor) = nullptr;
  void (*addScroll)(cXKernel*, float x, float y) = nullptr;
  void (*keyEvent)(cXKernel*, int32_t key, bool pressed) = nullptr;
  void (*setTouch)(cXKernel*, int32_t slot, float x, float y) = nullptr;
  void (*releaseTouch)(cXKernel*, int32_t slot) = nullptr;
  void (*queueMouseButton)(cXKernel*, int32_t button) = nullptr;
};

// The "window" and "screen" settings of "engine_config.xml".
struct sEngineWindowConfig {
  bool safeClose = false;
  bool hasTitle = false;
  std::string title;
};

// Applies the settings of an "engine_config.xml" text; false (and nothing
// changed) when the text is not a readable XML document.
bool ReadEngineWindowConfig(const std::string& xml, sWindowSettings* settings, sEngineWindowConfig* config);
// Shrinks a window that is taller than the available height, keeping its
// aspect ratio.
void FitToAvailableHeight(sWindowSettings* settings, int32_t availableHeight);
// Height of the desktop panels of the primary monitor (0 when none).
int32_t GetTaskbarHeight();

class cXWindow {
 public:
  // A touch point as the window layer receives it: action 1 pressed,
  // 0 released, anything else moved; position in window pixels.
  struct sTouchPoint {
    int32_t id = 0;
    int32_t action = 0;
    double x = 0.0;
    double y = 0.0;
  };

  explicit cXWindow(cXKernel* kernel);
  ~cXWindow();
  cXWindow(const cXWindow&) = delete;
  cXWindow& operator=(const cXWindow&) = delete;

  static void SetHooks(const sWindowHooks& hooks);
  static const sWindowHooks& GetHooks();

  // Creates a window; the first one also takes "engine_config.xml".
  void Configure(sWindowSettings settings);
  // Runs frames until every window is closed or the frame callback says stop.
  void MainLoop();
  void RefreshMonitors();
  // Delivers the window system's pending events to the callbacks.
  void PollEvents();
  // Flushes the render device's pending states first, without the window
  // lock (the device lock is taken outside it), then binds the window.
  void MakeCurrent(cWindow* window);
  void SelectWindow(uint32_t index);
  cWindow* GetCurrentWindow();
  // True once the current window was destroyed by another X client; the
  // main loop then closes it. askServer also asks the X server (one round
  // trip). Main thread.
  bool IsCurrentWindowGone(bool askServer);
  cWindow* GetFocusedWindow();
  sWindowSettings* GetWindowSettings();
  void ApplyWindowSettings(const sWindowSettings* settings);
  void ApplyMonitor(const sWindowSettings& settings);
  int ToggleFullscreen();
  void DispatchTouches(const sTouchPoint* points, int32_t count, int32_t width, int32_t height);

  size_t GetWindowCount();
  cWindow* GetWindow(size_t index);
  const std::vector<sMonitorInfo*>& GetMonitors() const { return m_monitors; }
  int32_t GetFrameLimit() const { return m_frameLimit; }
  cXKernel* GetKernel() const { return m_kernel; }
  bool IsReady() const { return m_glfwReady; }

  // One frame of the main loop after the event poll: focus events, then the
  // close requests or the kernel's frame. False ends the loop.
  bool Step();

 private:
  cWindow* FindByHandle(GLFWwindow* handle);
  void Broadcast(const char* text);
  // The render device's flush before a context switch; never under the
  // window lock.
  void FlushBeforeSwitch();
  // Binds the window (or none when it is not listed); window lock held.
  void SwitchTo(cWindow* window);

  cXKernel* m_kernel = nullptr;
  int32_t m_frameLimit = 0;
  std::vector<sMonitorInfo*> m_monitors;
  std::vector<cWindow*> m_windows;
  cWindow* m_current = nullptr;
  bool m_glfwReady = false;
  bool m_focused = true;  // the focus state last broadcast
  // Touch ids and the slots given to them; main thread only.
  std::vector<std::pair<int32_t, int32_t>> m_touchSlots;
};

}  // namespace zqv

#include "kernel/window_x11.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "kernel/debug.h"
#include "kernel/kernel.h"

// GLFW's native access, declared here: its header also wants the XRandR
// headers, which nothing else needs.
extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
XID glfwGetGLXWindow(GLFWwindow* window);
}

namespace zqv::x11_windows {

namespace {

struct sWatched {
  GLFWwindow* handle = nullptr;
  XID window = 0;
  XID glxWindow = 0;
  bool gone = false;
};

// The watched windows, kept by the kernel: Xlib's error handler is one plain
// function with no pointer of ours, so it finds them through the kernel.
struct sWatchState : iKernelApplicationPart {
  std::mutex lock;
  std::vector<sWatched> windows;
  XErrorHandler previous = nullptr;
  int glxOpcode = -1;
};

sWatchState& State() { return GetKernel()->GetApplicationPart<sWatchState>(); }

bool NamesWindow(const sWatched& watched, XID id) {
  return id != 0 && (id == watched.window || id == watched.glxWindow);
}

// A failed request on a watched window (or, once one is gone, any failed
// window, drawable or GLX request) is that window's end, not the game's.
bool TakeError(const XErrorEvent& error) {
  sWatchState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  const bool windowError = error.error_code == BadWindow || error.error_code == BadDrawable ||
                           (state.glxOpcode >= 0 && error.request_code == state.glxOpcode);
  bool taken = false;
  bool anyGone = false;
  for (sWatched& watched : state.windows) {
    if (NamesWindow(watched, error.resourceid) && (watched.gone || windowError)) {
      if (!watched.gone) XLog(LOG_INFO, "cXWindow", "Window destroyed by another client");
      watched.gone = true;
      taken = true;
    }
    anyGone = anyGone || watched.gone;
  }
  return taken || (anyGone && windowError);
}

int OnXError(Display* display, XErrorEvent* error) {
  if (error != nullptr && TakeError(*error)) return 0;
  XErrorHandler previous = nullptr;
  {
    sWatchState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    previous = state.previous;
  }
  return previous != nullptr ? previous(display, error) : 0;
}

void InstallHandler() {
  XErrorHandler before = XSetErrorHandler(&OnXError);
  if (before == &OnXError) return;
  sWatchState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.previous = before;
}

}  // namespace

void Watch(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  if (window == nullptr || display == nullptr) return;
  int opcode = 0, event = 0, error = 0;
  const bool hasGlx = XQueryExtension(display, "GLX", &opcode, &event, &error) != 0;
  {
    sWatchState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (hasGlx) state.glxOpcode = opcode;
    sWatched watched;
    watched.handle = window;
    watched.window = glfwGetX11Window(window);
    watched.glxWindow = glfwGetGLXWindow(window);
    state.windows.push_back(watched);
  }
  InstallHandler();
}

bool IsGone(GLFWwindow* window, bool askServer) {
  Display* display = glfwGetX11Display();
  if (window == nullptr || display == nullptr) return false;
  InstallHandler();
  sWatchState& state = State();
  XID id = 0;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    auto it = std::find_if(state.windows.begin(), state.windows.end(),
                           [window](const sWatched& watched) { return watched.handle == window; });
    if (it == state.windows.end()) return false;
    if (it->gone) return true;
    id = it->window;
  }
  XEvent event;
  bool destroyed = false;
  while (XCheckTypedWindowEvent(display, id, DestroyNotify, &event)) destroyed = true;
  if (!destroyed && askServer) {
    // A failed query is taken by the handler above, which marks the window.
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, id, &root, &x, &y, &width, &height, &border, &depth);
  }
  std::lock_guard<std::mutex> guard(state.lock);
  for (sWatched& watched : state.windows) {
    if (watched.handle != window) continue;
    if (destroyed && !watched.gone) XLog(LOG_INFO, "cXWindow", "Window destroyed by another client");
    watched.gone = watched.gone || destroyed;
    return watched.gone;
  }
  return false;
}

void Forget(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  if (display != nullptr) {
    InstallHandler();
    XSync(display, False);
  }
  sWatchState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  std::erase_if(state.windows, [window](const sWatched& watched) { return watched.handle == window; });
}

}  // namespace zqv::x11_windows

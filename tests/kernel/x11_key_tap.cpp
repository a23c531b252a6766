#include "kernel/x11_key_tap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace {

// A window that goes away meanwhile must not end the test process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool FocusShownWindow(uint64_t window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XSetErrorHandler(&IgnoreXError);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    XWindowAttributes attributes;
    shown = XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0 &&
            attributes.map_state == IsViewable;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (shown) XSetInputFocus(display, static_cast<Window>(window), RevertToParent, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return shown;
}

bool TapKey(const char* keysym) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return code != 0;
}

#include "x11_destroy.h"

#include <X11/Xlib.h>

bool DestroyFromAnotherClient(uint64_t window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XDestroyWindow(display, static_cast<Window>(window));
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

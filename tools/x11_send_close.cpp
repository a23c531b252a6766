// Waits for a shown top-level window whose title begins with a text and asks
// it to close the way a window manager does: a WM_DELETE_WINDOW client
// message; with "destroy" the window is destroyed instead, as a window
// manager's forced close does. Exit code 0 once sent, 1 when no such window
// appeared in time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x11_window.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <title prefix> <seconds> [destroy]\n", argv[0]);
    return 2;
  }
  const std::string prefix = argv[1];
  Display* display = zqv_x11::OpenDisplay("send_close");
  if (display == nullptr) return 1;
  const Window window = zqv_x11::WaitOrClose(display, "send_close", prefix, std::atoi(argv[2]));
  if (window == 0) return 1;
  if (argc > 3 && std::strcmp(argv[3], "destroy") == 0) {
    XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    std::printf("send_close: window destroyed\n");
    return 0;
  }
  XEvent event;
  std::memset(&event, 0, sizeof(event));
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  std::printf("send_close: close requested\n");
  return 0;
}

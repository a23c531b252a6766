// Waits for a shown top-level window whose title begins with a text, lets
// it settle, prints its window id and clicks the left mouse button at a
// point given as fractions of its width and height, through the XTest
// extension (the way a person's click arrives). Exit code 0 once clicked,
// 1 when no such window appeared in time or XTest is missing.
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "x11_window.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <title prefix> <seconds> <x fraction> <y fraction> [settle ms]\n", argv[0]);
    return 2;
  }
  const std::string prefix = argv[1];
  const double fx = std::atof(argv[3]);
  const double fy = std::atof(argv[4]);
  const int settle = argc > 5 ? std::atoi(argv[5]) : 0;
  Display* display = zqv_x11::OpenDisplay("click");
  if (display == nullptr) return 1;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "click: no XTest extension\n");
    XCloseDisplay(display);
    return 1;
  }
  const Window window = zqv_x11::WaitOrClose(display, "click", prefix, std::atoi(argv[2]));
  if (window == 0) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(settle));
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), static_cast<int>(attributes.width * fx),
                        static_cast<int>(attributes.height * fy), &rootX, &rootY, &child);
  std::printf("%lu\n", static_cast<unsigned long>(window));
  std::fflush(stdout);
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
  XFlush(display);
  // Press and release in different frames of the game.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XFlush(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}

// Waits for a shown top-level window whose title begins with a text, lets
// it settle, prints its window id and clicks the left mouse button at a
// point given as fractions of its width and height, through the XTest
// extension (the way a person's click arrives). With a second point after
// the settle time the button is held down there, the pointer moved to the
// second point in small steps, and released there: a drag. Exit code 0 once
// clicked, 1 when no such window appeared in time or XTest is missing.
// With "tap" and the verbose game's watch folder in place of the settle
// time, each part of the click waits until the game has read the one
// before (its "input" file): the pointer moved there, the button pressed,
// the button let go as soon as the game has read it down. Exit code 1 when
// the game did not read a part within the seconds.
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "x11_window.h"

namespace {

// The click in three parts, each read by the game before the next.
bool Tap(Display* display, int rootX, int rootY, int x, int y, const std::string& folder, int seconds) {
  using zqv_x11::InputRead;
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
  XSync(display, False);
  if (!zqv_x11::WaitForRead(
          folder, [&](const InputRead& read) { return read.pointerX == x && read.pointerY == y; }, seconds, "click",
          "the pointer's move")) {
    return false;
  }
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  const bool down = zqv_x11::WaitForRead(
      folder, [](const InputRead& read) { return read.Pressed(0); }, seconds, "click", "the button down");
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  return down && zqv_x11::WaitForRead(
                     folder, [](const InputRead& read) { return !read.Pressed(0); }, seconds, "click", "the button up");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(
        stderr,
        "usage: %s <title prefix> <seconds> <x fraction> <y fraction> [settle ms [to x fraction to y fraction] | tap "
        "<watch folder>]\n",
        argv[0]);
    return 2;
  }
  const std::string prefix = argv[1];
  const int seconds = std::atoi(argv[2]);
  const double fx = std::atof(argv[3]);
  const double fy = std::atof(argv[4]);
  const bool tap = argc > 6 && std::string(argv[5]) == "tap";
  const int settle = argc > 5 && !tap ? std::atoi(argv[5]) : 0;
  Display* display = zqv_x11::OpenDisplay("click");
  if (display == nullptr) return 1;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "click: no XTest extension\n");
    XCloseDisplay(display);
    return 1;
  }
  const Window window = zqv_x11::WaitOrClose(display, "click", prefix, seconds);
  if (window == 0) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(settle));
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  const int x = static_cast<int>(attributes.width * fx);
  const int y = static_cast<int>(attributes.height * fy);
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  const bool drag = !tap && argc > 7;
  int toX = rootX, toY = rootY;
  if (drag) {
    XTranslateCoordinates(display, window, DefaultRootWindow(display),
                          static_cast<int>(attributes.width * std::atof(argv[6])),
                          static_cast<int>(attributes.height * std::atof(argv[7])), &toX, &toY, &child);
  }
  std::printf("%lu\n", static_cast<unsigned long>(window));
  std::fflush(stdout);
  if (tap) {
    const bool read = Tap(display, rootX, rootY, x, y, argv[6], seconds);
    XCloseDisplay(display);
    return read ? 0 : 1;
  }
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
  XFlush(display);
  // Press and release in different frames of the game.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XFlush(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A drag moves in twenty steps, each long enough for the game to see.
  constexpr int kSteps = 20;
  for (int step = 1; drag && step <= kSteps; ++step) {
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX + (toX - rootX) * step / kSteps,
                         rootY + (toY - rootY) * step / kSteps, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (drag) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}

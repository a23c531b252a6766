// Waits for a shown top-level window whose title begins with a text, prints
// its window id and clicks or drags with the left mouse button from a point
// given as fractions of its width and height, through the XTest extension
// (the way a person's click arrives). Each part waits until the verbose
// game has read the one before (its watch folder's "input" file) and ended
// the frame that read it:
// - "tap": the pointer moved there, the button pressed, the button let go;
// - "drag" with a second point: the pointer moved there, the button
//   pressed, the pointer moved to the second point in twenty steps and the
//   button let go there.
// Exit code 0 once done, 1 when no such window appeared in time, XTest is
// missing or the game did not read a part within the seconds.
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "x11_window.h"

namespace {

using zqv_x11::InputRead;

// The pointer's steps and the button's parts, each read by the game before
// the next, and in a later frame than the one before: the game may read the
// pointer more than once a frame, and a press must not see the pointer's
// next step. Points are the window's.
class cWatchedPointer {
 public:
  cWatchedPointer(Display* display, Window window, std::string folder, int seconds)
      : m_display(display), m_window(window), m_folder(std::move(folder)), m_seconds(seconds) {}

  bool MoveTo(int x, int y, const char* what) {
    int originX = 0, originY = 0;
    Origin(&originX, &originY);
    Move(originX + x, originY + y);
    int checkedAt = zqv_x11::ReadFrame(m_folder);
    const auto there = [&](const InputRead& read) {
      if (read.pointerX == x && read.pointerY == y) return true;
      // A window placed anew after the move (as the game starts) gets the
      // move again; looked at once a frame.
      const int drawn = zqv_x11::ReadFrame(m_folder);
      if (drawn != checkedAt) {
        checkedAt = drawn;
        int nowX = 0, nowY = 0;
        Origin(&nowX, &nowY);
        if (nowX != originX || nowY != originY) {
          originX = nowX;
          originY = nowY;
          Move(originX + x, originY + y);
        }
      }
      return false;
    };
    return Read(there, what);
  }

  bool Button(bool down) {
    XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
    XSync(m_display, False);
    return Read([down](const InputRead& read) { return read.Pressed(0) == down; },
                down ? "the button down" : "the button up");
  }

 private:
  // The window's top left corner on the screen.
  void Origin(int* x, int* y) const {
    Window child = 0;
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, x, y, &child);
  }

  void Move(int rootX, int rootY) const {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootX, rootY, CurrentTime);
    XSync(m_display, False);
  }

  // Until the game has read it and ended the frame that read it.
  bool Read(const std::function<bool(const InputRead&)>& done, const char* what) const {
    int frame = -1;
    const auto readIn = [&](const InputRead& read) {
      frame = read.frame;
      return done(read);
    };
    if (!zqv_x11::WaitForRead(m_folder, readIn, m_seconds, "click", what)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_seconds);
    while (zqv_x11::ReadFrame(m_folder) < frame) {
      if (std::chrono::steady_clock::now() >= deadline) {
        std::fprintf(stderr, "click: the game did not end frame %d within %d s\n", frame, m_seconds);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  Display* m_display;
  Window m_window;
  std::string m_folder;
  int m_seconds;
};

// Pressed and let go at (x, y). A button not read down is still let go.
bool Tap(cWatchedPointer& pointer, int x, int y) {
  if (!pointer.MoveTo(x, y, "the pointer's move")) return false;
  const bool down = pointer.Button(true);
  return pointer.Button(false) && down;
}

// Held down from (x, y) to (toX, toY) in steps, let go there. A button not
// read down is still let go.
bool Drag(cWatchedPointer& pointer, int x, int y, int toX, int toY) {
  if (!pointer.MoveTo(x, y, "the pointer's move to the start")) return false;
  bool read = pointer.Button(true);
  constexpr int kSteps = 20;
  for (int step = 1; read && step <= kSteps; ++step) {
    read = pointer.MoveTo(x + (toX - x) * step / kSteps, y + (toY - y) * step / kSteps, "a step of the drag");
  }
  return pointer.Button(false) && read;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 6 ? argv[5] : "";
  const bool drag = mode == "drag" && argc > 8;
  if (mode != "tap" && !drag) {
    std::fprintf(stderr,
                 "usage: %s <title prefix> <seconds> <x fraction> <y fraction> (tap <watch folder> | drag <watch "
                 "folder> <to x fraction> <to y fraction>)\n",
                 argv[0]);
    return 2;
  }
  const std::string prefix = argv[1];
  const int seconds = std::atoi(argv[2]);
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
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  const auto at = [&](const char* fraction, int size) { return static_cast<int>(size * std::atof(fraction)); };
  const int x = at(argv[3], attributes.width);
  const int y = at(argv[4], attributes.height);
  std::printf("%lu\n", static_cast<unsigned long>(window));
  std::fflush(stdout);
  cWatchedPointer pointer(display, window, argv[6], seconds);
  const bool read =
      drag ? Drag(pointer, x, y, at(argv[7], attributes.width), at(argv[8], attributes.height)) : Tap(pointer, x, y);
  XCloseDisplay(display);
  return read ? 0 : 1;
}

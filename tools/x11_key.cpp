// Waits for a shown top-level window whose title begins with a text, lets
// it settle, prints its window id, gives it the keyboard focus and presses
// and releases one key (an X keysym name such as "Down") through the XTest
// extension (held 150 ms, or the milliseconds given after the settle
// time). The key name "-" presses nothing. Exit code 0 once done, 1
// when no such window appeared in time, the key is unknown or XTest is
// missing.
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "x11_window.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <title prefix> <seconds> <key name or -> [settle ms [hold ms]]\n", argv[0]);
    return 2;
  }
  const std::string prefix = argv[1];
  const std::string keyName = argv[3];
  const int settle = argc > 4 ? std::atoi(argv[4]) : 0;
  const int hold = argc > 5 ? std::atoi(argv[5]) : 150;
  Display* display = zqv_x11::OpenDisplay("key");
  if (display == nullptr) return 1;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "key: no XTest extension\n");
    XCloseDisplay(display);
    return 1;
  }
  const Window window = zqv_x11::WaitOrClose(display, "key", prefix, std::atoi(argv[2]));
  if (window == 0) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(settle));
  std::printf("%lu\n", static_cast<unsigned long>(window));
  std::fflush(stdout);
  int result = 0;
  if (keyName != "-") {
    const KeySym symbol = XStringToKeysym(keyName.c_str());
    const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
    if (code == 0) {
      std::fprintf(stderr, "key: unknown key '%s'\n", keyName.c_str());
      result = 1;
    } else {
      XSetInputFocus(display, window, RevertToParent, CurrentTime);
      XFlush(display);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Down and up in different frames of the game.
      XTestFakeKeyEvent(display, code, True, CurrentTime);
      XFlush(display);
      std::this_thread::sleep_for(std::chrono::milliseconds(hold));
      XTestFakeKeyEvent(display, code, False, CurrentTime);
      XFlush(display);
    }
  }
  XCloseDisplay(display);
  return result;
}

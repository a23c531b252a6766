// Waits for a shown top-level window whose title begins with a text, lets
// it settle, prints its window id, gives it the keyboard focus and presses
// and releases one key (an X keysym name such as "Down") through the XTest
// extension (held 150 ms, or the milliseconds given after the settle
// time). The key name "-" presses nothing. Exit code 0 once done, 1
// when no such window appeared in time, the key is unknown or XTest is
// missing.
// With "tap" and the verbose game's watch folder in place of the settle
// time, the focus is given and read by the game first (its "input" file).
// Then the key is tapped as a quick finger does: down and up at once, done
// when the game's frames have taken it down and up again (its "keys"
// file; a press and release that come between two frames go down for one
// frame), so that a slow tool never holds it on into the next frames. With
// frames given it is held instead: let go once the game has read it down
// and drawn those frames after that. Exit code 1 when the game did not read
// a part within the seconds.
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "x11_window.h"

namespace {

// Down and up in one go, then waits until the game's frames have taken both.
bool QuickTap(Display* display, KeyCode code, const std::string& folder, int seconds) {
  using zqv_x11::KeysTaken;
  const long before = zqv_x11::ReadKeysTaken(folder).presses;
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  return zqv_x11::WaitForKeys(
      folder, [before](const KeysTaken& taken) { return taken.presses > before && taken.held.empty(); }, seconds, "key",
      "the key down and up");
}

// The focus, then the key tapped, or held: down and up, each read by the
// game before the next; code 0 only gives the focus.
bool Tap(Display* display, Window window, KeyCode code, const std::string& folder, int seconds, int frames) {
  using zqv_x11::InputRead;
  if (!zqv_x11::ReadInput(folder).focus) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    if (!zqv_x11::WaitForRead(
            folder, [](const InputRead& read) { return read.focus; }, seconds, "key", "the keyboard focus")) {
      return false;
    }
  }
  if (code == 0) return true;
  if (frames <= 0) return QuickTap(display, code, folder, seconds);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XSync(display, False);
  int downAt = -1;
  bool down = zqv_x11::WaitForRead(
      folder,
      [&](const InputRead& read) {
        downAt = read.frame;
        return !read.keys.empty();
      },
      seconds, "key", "the key down");
  if (down) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (zqv_x11::ReadFrame(folder) < downAt + frames && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  return down && zqv_x11::WaitForRead(
                     folder, [](const InputRead& read) { return read.keys.empty(); }, seconds, "key", "the key up");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s <title prefix> <seconds> <key name or -> [settle ms [hold ms] | tap <watch folder> "
                 "[frames held]]\n",
                 argv[0]);
    return 2;
  }
  const std::string prefix = argv[1];
  const int seconds = std::atoi(argv[2]);
  const std::string keyName = argv[3];
  const bool tap = argc > 5 && std::string(argv[4]) == "tap";
  const int settle = argc > 4 && !tap ? std::atoi(argv[4]) : 0;
  const int hold = argc > 5 && !tap ? std::atoi(argv[5]) : 150;
  Display* display = zqv_x11::OpenDisplay("key");
  if (display == nullptr) return 1;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "key: no XTest extension\n");
    XCloseDisplay(display);
    return 1;
  }
  const Window window = zqv_x11::WaitOrClose(display, "key", prefix, seconds);
  if (window == 0) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(settle));
  std::printf("%lu\n", static_cast<unsigned long>(window));
  std::fflush(stdout);
  int result = 0;
  const KeySym symbol = keyName != "-" ? XStringToKeysym(keyName.c_str()) : NoSymbol;
  const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
  if (keyName != "-" && code == 0) {
    std::fprintf(stderr, "key: unknown key '%s'\n", keyName.c_str());
    result = 1;
  } else if (tap) {
    result = Tap(display, window, code, argv[5], seconds, argc > 6 ? std::atoi(argv[6]) : 0) ? 0 : 1;
  } else if (code != 0) {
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
  XCloseDisplay(display);
  return result;
}

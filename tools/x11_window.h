// The top-level window of a running game, found by the beginning of its
// title, for the small X11 tools the end-to-end tests drive it with.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zqv_x11 {

inline std::string TitleOf(Display* display, Window window) {
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &rest, &data) ==
          Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
  }
  return title;
}

// The first shown window below parent whose title begins with prefix.
inline Window FindShownWindow(Display* display, Window parent, const std::string& prefix) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        TitleOf(display, children[i]).rfind(prefix, 0) == 0) {
      found = children[i];
    } else {
      found = FindShownWindow(display, children[i], prefix);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Polls until such a window is shown; 0 when none came within the seconds.
inline Window WaitForShownWindow(Display* display, const std::string& prefix, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  Window window = 0;
  while (window == 0 && std::chrono::steady_clock::now() < deadline) {
    window = FindShownWindow(display, DefaultRootWindow(display), prefix);
    if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return window;
}

// The display, or null after saying why under the tool's name.
inline Display* OpenDisplay(const char* tool) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) std::fprintf(stderr, "%s: no display\n", tool);
  return display;
}

// WaitForShownWindow that says why and closes the display when none came.
inline Window WaitOrClose(Display* display, const char* tool, const std::string& prefix, int seconds) {
  Window window = WaitForShownWindow(display, prefix, seconds);
  if (window == 0) {
    std::fprintf(stderr, "%s: no shown window titled '%s...'\n", tool, prefix.c_str());
    XCloseDisplay(display);
  }
  return window;
}

// The input as the verbose game last read it, from the file "input" of its
// watch folder (ZQV_WATCH_DIR); all empty before the game has read any.
struct InputRead {
  int frame = -1;
  bool focus = false;
  std::vector<int> keys;
  std::vector<int> buttons;
  int pointerX = -1;
  int pointerY = -1;
  bool Pressed(int button) const { return std::find(buttons.begin(), buttons.end(), button) != buttons.end(); }
};

inline InputRead ReadInput(const std::string& folder) {
  InputRead read;
  std::ifstream in(folder + "/input");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name == "frame") words >> read.frame;
    if (name == "focus") {
      int focus = 0;
      words >> focus;
      read.focus = focus != 0;
    }
    std::vector<int>* list = name == "keys" ? &read.keys : name == "buttons" ? &read.buttons : nullptr;
    for (int value = 0; list != nullptr && words >> value;) list->push_back(value);
    if (name == "pointer") words >> read.pointerX >> read.pointerY;
  }
  return read;
}

// The last frame the verbose game drew, from its watch folder; -1 before one.
inline int ReadFrame(const std::string& folder) {
  int frame = -1;
  std::ifstream(folder + "/frame") >> frame;
  return frame;
}

// The keys as the verbose game's frames took them, from the file "keys" of
// its watch folder: how many went down so far and the ones held now; none
// before the game has taken any.
struct KeysTaken {
  long presses = 0;
  std::vector<int> held;
};

inline KeysTaken ReadKeysTaken(const std::string& folder) {
  KeysTaken taken;
  std::ifstream in(folder + "/keys");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name == "presses") words >> taken.presses;
    for (int value = 0; name == "held" && words >> value;) taken.held.push_back(value);
  }
  return taken;
}

// Polls a reading of the game's watch folder until the test holds; false
// (saying what was not read) when the seconds passed first.
template <class Reading>
bool WaitUntilRead(const std::function<Reading()>& read, const std::function<bool(const Reading&)>& done, int seconds,
                   const char* tool, const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done(read())) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "%s: the game did not read %s within %d s\n", tool, what, seconds);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// WaitUntilRead on the game's input file.
inline bool WaitForRead(const std::string& folder, const std::function<bool(const InputRead&)>& done, int seconds,
                        const char* tool, const char* what) {
  return WaitUntilRead<InputRead>([&] { return ReadInput(folder); }, done, seconds, tool, what);
}

// WaitUntilRead on the game's file of keys taken.
inline bool WaitForKeys(const std::string& folder, const std::function<bool(const KeysTaken&)>& done, int seconds,
                        const char* tool, const char* what) {
  return WaitUntilRead<KeysTaken>([&] { return ReadKeysTaken(folder); }, done, seconds, tool, what);
}

}  // namespace zqv_x11

// Flipper latency as a player sees it: the game started on the demo table
// (direct start, one player) on an X server of its own, the flipper keys
// pressed through XTest and the window's pixels over each flipper read with
// XGetImage every millisecond until they change. 20 presses, left and right
// in turn, each at a random moment of the game's frame. Printed: the median
// and 90th percentile from press to changed pixels, in milliseconds and in
// frame intervals (the game's own, over the same run), and the split: press
// to the start of the frame whose input pass first reads the key as down,
// and that frame's start to the changed pixels.
//
// The game runs in a child process (this executable with "--game"): it
// prints the start time of every frame and, after a frame whose input pass
// read a flipper key as newly down, that frame's start ("read L|R <ns>");
// the times are CLOCK_MONOTONIC, which both processes share.
// Run from anywhere (it enters the folder that holds Content/); needs Xvfb.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "application.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "x11_window.h"

using namespace zqv;

namespace {

constexpr int kPresses = 20;
constexpr int kGlfwLeftShift = 340;
constexpr int kGlfwRightShift = 344;
constexpr int kChangedPixels = 12;  // fewer is noise (a lamp's edge, a glint)

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// ---- the game's side ---------------------------------------------------------

bool g_down[2] = {false, false};

bool TimedFrame(cXKernel* kernel) {
  const int64_t start = NowNs();
  const bool result = OnApplicationFrame(kernel);
  std::printf("frame %lld\n", static_cast<long long>(start));
  if (cXControll* input = kernel != nullptr ? kernel->m_controll : nullptr) {
    const int keys[2] = {kGlfwLeftShift, kGlfwRightShift};
    for (int side = 0; side < 2; ++side) {
      const bool down = (input->GetKeyState(keys[side]) & 1) != 0;
      if (down && !g_down[side]) std::printf("read %c %lld\n", side == 0 ? 'L' : 'R', static_cast<long long>(start));
      g_down[side] = down;
    }
  }
  std::fflush(stdout);
  return result;
}

int RunGame() {
  if (chdir(ZQV_CONTENT_PARENT) != 0) return 1;
  GetMainThread();
  cXKernel* kernel = GetKernel();
  ConfigureApplication(kernel);
  kernel->SetConfig(kApplicationFlags, &OnApplicationStart, &TimedFrame, &OnApplicationExit);
  const char* argv[] = {"rivovid",        "-skipmenu",        "demo", "-skipmenu_gamemode",
                        "classic_arcade", "-skipmenu_player", "1"};
  kernel->Run(7, argv);
  return 0;
}

// ---- the player's side -------------------------------------------------------

struct sChild {
  pid_t pid = -1;
  int out = -1;
};

struct sGameLines {
  std::mutex lock;
  std::vector<int64_t> frames;
  std::vector<std::pair<char, int64_t>> reads;
};

void ReadLines(int fd, sGameLines* lines) {
  FILE* in = fdopen(fd, "r");
  if (in == nullptr) return;
  char line[512];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    long long at = 0;
    char side = 0;
    if (std::sscanf(line, "frame %lld", &at) == 1) {
      std::lock_guard<std::mutex> guard(lines->lock);
      lines->frames.push_back(at);
    } else if (std::sscanf(line, "read %c %lld", &side, &at) == 2) {
      std::lock_guard<std::mutex> guard(lines->lock);
      lines->reads.emplace_back(side, at);
    }
  }
  std::fclose(in);
}

sChild Spawn(const std::vector<std::string>& args, const std::string& display, bool pipeOut) {
  int fds[2] = {-1, -1};
  if (pipeOut && pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (pipeOut) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
    }
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pipeOut) close(fds[1]);
  return {pid, pipeOut ? fds[0] : -1};
}

// An X server on a free display number: ":N", or "" when none started.
std::string StartServer(sChild* server) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  close(fds[1]);
  server->pid = pid;
  char text[32] = {};
  const ssize_t got = read(fds[0], text, sizeof text - 1);
  close(fds[0]);
  if (got <= 0) return {};
  return ":" + std::string(text, std::strcspn(text, "\n"));
}

struct sRegion {
  int x = 0, y = 0, width = 0, height = 0;
};

// The region's pixels as 32-bit values, row by row.
std::vector<uint32_t> Grab(Display* display, Window window, const sRegion& r) {
  std::vector<uint32_t> pixels;
  XImage* image = XGetImage(display, window, r.x, r.y, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)));
  }
  XDestroyImage(image);
  return pixels;
}

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const std::vector<bool>& noisy) {
  if (a.size() != b.size()) return 0;
  int count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i] && !noisy[i] ? 1 : 0;
  return count;
}

void Key(Display* display, KeySym symbol, bool down) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
  XFlush(display);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Where a flipper shows: the pixels of the window's lower half that differ
// between rest and a held key, without those that change by themselves.
bool FindFlipper(Display* display, Window window, const sRegion& half, KeySym key, sRegion* found) {
  const std::vector<uint32_t> rest = Grab(display, window, half);
  std::vector<bool> noisy(rest.size(), false);
  for (int i = 0; i < 30; ++i) {
    SleepMs(15);
    const std::vector<uint32_t> again = Grab(display, window, half);
    for (size_t p = 0; p < rest.size() && p < again.size(); ++p) noisy[p] = noisy[p] || again[p] != rest[p];
  }
  Key(display, key, true);
  SleepMs(300);
  const std::vector<uint32_t> held = Grab(display, window, half);
  Key(display, key, false);
  SleepMs(400);
  int left = half.width, top = half.height, right = -1, bottom = -1;
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) {
      const size_t p = static_cast<size_t>(y) * static_cast<size_t>(half.width) + static_cast<size_t>(x);
      if (p >= held.size() || noisy[p] || held[p] == rest[p]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return false;
  *found = {half.x + left, half.y + top, right - left + 1, bottom - top + 1};
  return true;
}

double Percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5));
  return values[i];
}

int Measure(const char* self) {
  sChild server;
  const std::string display = StartServer(&server);
  if (display.empty()) {
    std::fprintf(stderr, "no X server (Xvfb) could be started\n");
    return 1;
  }
  sGameLines lines;
  const sChild game = Spawn({self, "--game"}, display, true);
  std::thread reader(ReadLines, game.out, &lines);
  int result = 1;
  Display* x = XOpenDisplay(display.c_str());
  Window window = 0;
  if (x != nullptr) window = zqv_x11::WaitForShownWindow(x, "Brivanta", 120);
  if (window != 0) {
    SleepMs(8000);  // the table loads, its game starts and the ball rests in the lane
    XSetInputFocus(x, window, RevertToParent, CurrentTime);
    XFlush(x);
    XWindowAttributes attributes;
    XGetWindowAttributes(x, window, &attributes);
    const sRegion halves[2] = {
        {0, attributes.height / 2, attributes.width / 2, attributes.height / 2},
        {attributes.width / 2, attributes.height / 2, attributes.width / 2, attributes.height / 2}};
    const KeySym keys[2] = {XK_Shift_L, XK_Shift_R};
    sRegion flippers[2];
    bool ok = true;
    for (int side = 0; side < 2 && ok; ++side) ok = FindFlipper(x, window, halves[side], keys[side], &flippers[side]);
    if (!ok) {
      std::fprintf(stderr, "no flipper moved on screen\n");
    } else {
      std::mt19937 random(1234);
      std::vector<double> total, toRead, readToPixels;
      const int64_t firstPress = NowNs();
      for (int press = 0; press < kPresses; ++press) {
        const int side = press % 2;
        SleepMs(200 + static_cast<int>(random() % 40));
        const std::vector<uint32_t> rest = Grab(x, window, flippers[side]);
        const std::vector<bool> noisy(rest.size(), false);
        const int64_t pressed = NowNs();
        Key(x, keys[side], true);
        int64_t shown = 0;
        while (NowNs() - pressed < 1000000000) {
          if (Differing(Grab(x, window, flippers[side]), rest, noisy) >= kChangedPixels) {
            shown = NowNs();
            break;
          }
          SleepMs(1);
        }
        SleepMs(150);
        Key(x, keys[side], false);
        SleepMs(350);
        if (shown == 0) continue;
        total.push_back(static_cast<double>(shown - pressed) / 1e6);
        std::lock_guard<std::mutex> guard(lines.lock);
        for (const auto& [who, at] : lines.reads) {
          if (who != (side == 0 ? 'L' : 'R') || at < pressed - 40000000 || at > shown) continue;
          // The frame that read the key may have started just before the press.
          toRead.push_back(std::max(0.0, static_cast<double>(at - pressed) / 1e6));
          readToPixels.push_back(static_cast<double>(shown - std::max(at, pressed)) / 1e6);
          break;
        }
      }
      const int64_t lastPress = NowNs();
      std::vector<double> intervals;
      {
        std::lock_guard<std::mutex> guard(lines.lock);
        for (size_t i = 1; i < lines.frames.size(); ++i) {
          if (lines.frames[i - 1] < firstPress || lines.frames[i] > lastPress) continue;
          intervals.push_back(static_cast<double>(lines.frames[i] - lines.frames[i - 1]) / 1e6);
        }
      }
      const double frame = Percentile(intervals, 0.5);
      std::printf("flipper latency, %zu of %d presses seen (frame interval median %.1f ms over %zu frames)\n",
                  total.size(), kPresses, frame, intervals.size());
      for (const auto& [name, values] : {std::pair<const char*, std::vector<double>*>{"press to pixels", &total},
                                         {"press to the frame reading the key", &toRead},
                                         {"that frame to pixels", &readToPixels}}) {
        const double median = Percentile(*values, 0.5), p90 = Percentile(*values, 0.9);
        std::printf("  %-36s median %6.1f ms (%.2f frames), p90 %6.1f ms (%.2f frames), %zu samples\n", name, median,
                    frame > 0 ? median / frame : 0.0, p90, frame > 0 ? p90 / frame : 0.0, values->size());
      }
      result = total.empty() ? 1 : 0;
    }
  } else {
    std::fprintf(stderr, "the game's window never showed\n");
  }
  if (x != nullptr) XCloseDisplay(x);
  if (game.pid > 0) {
    kill(game.pid, SIGTERM);
    SleepMs(500);
    kill(game.pid, SIGKILL);
    waitpid(game.pid, nullptr, 0);
  }
  reader.join();
  if (server.pid > 0) {
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--game") == 0) return RunGame();
  return Measure(argv[0]);
}

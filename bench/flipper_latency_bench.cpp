// Flipper latency as a player sees it: the game started on the demo table
// (direct start, one player) on an X server of its own, the flipper keys
// pressed through XTest and the window's pixels over each flipper read with
// XGetImage every millisecond until they change. 20 presses, left and right
// in turn, each at a random moment of the game's frame.
//
// The game runs in a child process (this executable with "--game"). After
// every frame it prints the frame's start, the start of its buffer swap and
// the two flippers' stored hinge angles (what that frame drew), and after a frame whose input
// pass read a flipper key as newly down, that frame's start ("read L|R");
// the times are CLOCK_MONOTONIC, which both processes share.
//
// What is watched is the flipper alone: only the pixels that differ between
// the flipper at rest and held up, in three holds alike, and never change
// while the table stands (lamps, the ball in its lane). Ten dry runs watch
// them without a press and must see nothing; a change seen before the
// frame that read the key ended cannot be the flipper's and is counted
// apart, never as a latency.
//
// Printed: press to changed pixels, press to the frame reading the key, and
// from that frame to the pixels both in milliseconds and as the number of
// the picture (buffer swap) that first showed them, counting the reading
// frame's own picture as 1; and the stored hinge turn in each picture.
// Run from anywhere (it enters the folder that holds Content/); needs Xvfb.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "application.h"
#include "gfx/gl_calls.h"
#include "gfx/render_device.h"
#include "kernel/controll.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "play/pinball_table.h"
#include "table/table.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_world.h"
// Xlib's macros (None, Status...) after the game's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11_window.h"

using namespace zqv;

namespace {

constexpr int kPresses = 20;
constexpr int kDryRuns = 10;
constexpr int kMaskHolds = 3;
constexpr int kGlfwLeftShift = 340;
constexpr int kGlfwRightShift = 344;
constexpr int kChangedPixels = 12;        // of the flipper's own pixels
constexpr float kTurned = 1e-4f;          // radians: the stored hinge has moved
constexpr int64_t kWatchNs = 1000000000;  // a press not seen within this is missed

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// ---- the game's side ---------------------------------------------------------

bool g_down[2] = {false, false};
bool g_playing = false;

// The device's calls with the end of each buffer swap noted: the moment the
// frame's picture goes to the window.
class cTimedSwap final : public cGLCalls {
 public:
  void SwapBuffers(GLFWwindow* window) override {
    swapping = NowNs();
    cGLCalls::SwapBuffers(window);
  }
  int64_t swapping = 0;
};
cTimedSwap g_swap;

// The stored hinge angle of the first left (0) or right (1) flipper; 0
// before a table plays.
float StoredAngle(cXKernel* kernel, int side) {
  auto* screen =
      kernel->m_eventControl != nullptr ? static_cast<c_pinballtable*>(kernel->m_eventControl->Find("game")) : nullptr;
  cRivovidTable* table = screen != nullptr ? screen->table.get() : nullptr;
  XPhysis* world = table != nullptr ? table->world : nullptr;
  if (world == nullptr || world->getRegistry() == nullptr) return 0.0f;
  const auto& list = side == 0 ? world->getRegistry()->getLeftFlippers() : world->getRegistry()->getRightFlippers();
  if (list.empty() || list.front()->flipper == nullptr) return 0.0f;
  return list.front()->flipper->getStoredJointPosition();
}

bool Playing(cXKernel* kernel) {
  auto* screen =
      kernel->m_eventControl != nullptr ? static_cast<c_pinballtable*>(kernel->m_eventControl->Find("game")) : nullptr;
  return screen != nullptr && screen->table != nullptr && screen->table->getInfo(9) != 0 &&
         screen->table->world != nullptr;
}

bool TimedFrame(cXKernel* kernel) {
  if (kernel->m_d3d != nullptr && &kernel->m_d3d->GL() != &g_swap) kernel->m_d3d->SetGLCalls(&g_swap);
  const int64_t start = NowNs();
  g_swap.swapping = 0;
  const bool result = OnApplicationFrame(kernel);
  // A frame that drew nothing shows the last picture still.
  const int64_t end = g_swap.swapping != 0 ? g_swap.swapping : NowNs();
  std::printf("frame %lld %lld %.6f %.6f\n", static_cast<long long>(start), static_cast<long long>(end),
              StoredAngle(kernel, 0), StoredAngle(kernel, 1));
  if (!g_playing && Playing(kernel)) {
    g_playing = true;
    std::printf("playing\n");
  }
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

struct sFrame {
  int64_t start = 0, end = 0;
  float angle[2] = {0.0f, 0.0f};
};

struct sGameLines {
  std::mutex lock;
  std::vector<sFrame> frames;
  std::vector<std::pair<char, int64_t>> reads;
  bool playing = false;
};

void ReadLines(int fd, sGameLines* lines) {
  FILE* in = fdopen(fd, "r");
  if (in == nullptr) return;
  char line[512];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    long long at = 0, until = 0;
    char side = 0;
    sFrame frame;
    if (std::sscanf(line, "frame %lld %lld %f %f", &at, &until, &frame.angle[0], &frame.angle[1]) == 4) {
      frame.start = at;
      frame.end = until;
      std::lock_guard<std::mutex> guard(lines->lock);
      lines->frames.push_back(frame);
    } else if (std::sscanf(line, "read %c %lld", &side, &at) == 2) {
      std::lock_guard<std::mutex> guard(lines->lock);
      lines->reads.emplace_back(side, at);
    } else if (std::strncmp(line, "playing", 7) == 0) {
      std::lock_guard<std::mutex> guard(lines->lock);
      lines->playing = true;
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
  // The server writes the number and its newline apart, and stops with a
  // fatal error when the pipe is gone before the newline: read up to it.
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (c != '\n' || number.empty()) return {};
  return ":" + number;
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
  const bool direct = image->bits_per_pixel == 32;  // the usual depth-24 layout: read the rows as they are
  for (int y = 0; y < r.height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
    for (int x = 0; x < r.width; ++x) {
      pixels.push_back(direct ? row[x] : static_cast<uint32_t>(XGetPixel(image, x, y)));
    }
  }
  XDestroyImage(image);
  return pixels;
}

// The pixels of the mask that differ between a and b.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const std::vector<size_t>& mask) {
  int count = 0;
  for (size_t p : mask) count += p < a.size() && p < b.size() && a[p] != b[p] ? 1 : 0;
  return count;
}

void Key(Display* display, KeySym symbol, bool down) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
  XFlush(display);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The box around the mask's pixels of the region, and the mask within it.
sRegion BoxOf(const sRegion& region, const std::vector<size_t>& mask, std::vector<size_t>* inBox) {
  const size_t width = static_cast<size_t>(region.width);
  int left = region.width, top = region.height, right = -1, bottom = -1;
  for (size_t p : mask) {
    left = std::min(left, static_cast<int>(p % width));
    right = std::max(right, static_cast<int>(p % width));
    top = std::min(top, static_cast<int>(p / width));
    bottom = std::max(bottom, static_cast<int>(p / width));
  }
  const sRegion box{region.x + left, region.y + top, right - left + 1, bottom - top + 1};
  inBox->clear();
  for (size_t p : mask) {
    const size_t x = p % width - static_cast<size_t>(left), y = p / width - static_cast<size_t>(top);
    inBox->push_back(y * static_cast<size_t>(box.width) + x);
  }
  return box;
}

double Percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5));
  return values[i];
}

class cPlayer {
 public:
  cPlayer(Display* x, Window window, sGameLines* lines) : m_x(x), m_window(window), m_lines(lines) {}

  size_t FrameCount() {
    std::lock_guard<std::mutex> guard(m_lines->lock);
    return m_lines->frames.size();
  }
  sFrame LastFrame() {
    std::lock_guard<std::mutex> guard(m_lines->lock);
    return m_lines->frames.empty() ? sFrame{} : m_lines->frames.back();
  }
  // Waits until the game has drawn that many more frames; false when it
  // stopped drawing for a minute.
  bool WaitFrames(size_t count) {
    const size_t target = FrameCount() + count;
    const int64_t deadline = NowNs() + 60 * 1000000000LL;
    while (FrameCount() < target) {
      if (NowNs() > deadline) return false;
      SleepMs(1);
    }
    return true;
  }
  // Waits until the side's stored angle has stood still for a few frames
  // (at rest or at the end stop), then for two more pictures.
  bool WaitFlipperStill(int side) {
    const int64_t deadline = NowNs() + 60 * 1000000000LL;
    float last = LastFrame().angle[side];
    int still = 0;
    while (still < 5) {
      if (NowNs() > deadline || !WaitFrames(1)) return false;
      const float now = LastFrame().angle[side];
      still = std::fabs(now - last) < kTurned ? still + 1 : 0;
      last = now;
    }
    return WaitFrames(2);
  }
  std::vector<uint32_t> Grab(const sRegion& r) { return ::Grab(m_x, m_window, r); }

  // The flipper's own pixels in the region: those that differ between rest
  // and held in every hold, held alike each time, and that never change on
  // their own while the table stands.
  std::vector<size_t> FlipperMask(const sRegion& region, KeySym key, int side) {
    std::vector<uint32_t> first = Grab(region);
    std::vector<bool> noisy(first.size(), false);
    // Long enough for the table's slow lamp cycles to show.
    const size_t until = FrameCount() + 300;
    while (FrameCount() < until) {
      SleepMs(5);
      const std::vector<uint32_t> again = Grab(region);
      for (size_t p = 0; p < first.size() && p < again.size(); ++p) noisy[p] = noisy[p] || again[p] != first[p];
    }
    std::vector<int> votes(first.size(), 0);
    std::vector<uint32_t> held0;
    for (int hold = 0; hold < kMaskHolds; ++hold) {
      if (!WaitFlipperStill(side)) return {};
      const std::vector<uint32_t> rest = Grab(region);
      Key(m_x, key, true);
      if (!WaitFrames(3) || !WaitFlipperStill(side)) return {};
      const std::vector<uint32_t> held = Grab(region);
      Key(m_x, key, false);
      if (hold == 0) held0 = held;
      for (size_t p = 0; p < rest.size() && p < held.size() && p < held0.size(); ++p) {
        votes[p] += held[p] != rest[p] && held[p] == held0[p] && !noisy[p] ? 1 : 0;
      }
    }
    if (!WaitFlipperStill(side)) return {};
    std::vector<size_t> mask;
    for (size_t p = 0; p < votes.size(); ++p) {
      if (votes[p] == kMaskHolds) mask.push_back(p);
    }
    return mask;
  }

  // Polls the mask until enough of it differs from the picture at rest;
  // the time it was seen, or 0.
  int64_t WatchFor(const sRegion& region, const std::vector<uint32_t>& rest, const std::vector<size_t>& mask,
                   int64_t from, int64_t span) {
    while (NowNs() - from < span) {
      if (Differing(Grab(region), rest, mask) >= kChangedPixels) return NowNs();
      SleepMs(1);
    }
    return 0;
  }

  Display* m_x;
  Window m_window;
  sGameLines* m_lines;
};

struct sPress {
  int side = 0;
  int64_t pressed = 0, shown = 0;
};

struct sSplit {
  std::vector<double> total, toRead, readToPixels, pictures;
  std::vector<std::vector<double>> turns;  // per picture after the read: the stored turn
  int early = 0, unread = 0;
};

// Matches each press with the frame that read it and the pictures after.
sSplit Split(const std::vector<sPress>& presses, sGameLines* lines) {
  sSplit split;
  split.turns.resize(5);
  std::lock_guard<std::mutex> guard(lines->lock);
  for (const sPress& press : presses) {
    int64_t readAt = -1;
    for (const auto& [who, at] : lines->reads) {
      // The frame that read the key may have started just before the press.
      if (who == (press.side == 0 ? 'L' : 'R') && at > press.pressed - 100000000) {
        readAt = at;
        break;
      }
    }
    size_t reading = lines->frames.size();
    for (size_t i = 0; i < lines->frames.size(); ++i) {
      if (lines->frames[i].start == readAt) reading = i;
    }
    if (readAt < 0 || reading >= lines->frames.size() || (press.shown != 0 && readAt > press.shown)) {
      ++split.unread;
      continue;
    }
    const float rest = reading > 0 ? lines->frames[reading - 1].angle[press.side] : 0.0f;
    for (size_t k = 0; k < split.turns.size() && reading + k < lines->frames.size(); ++k) {
      split.turns[k].push_back(std::fabs(lines->frames[reading + k].angle[press.side] - rest));
    }
    if (press.shown == 0) continue;
    // The picture that showed it: 1 is the reading frame's own. A picture
    // may be read while its swap is still returning, so its swap's start
    // counts.
    int picture = 0;
    for (size_t i = reading; i < lines->frames.size() && lines->frames[i].end <= press.shown; ++i) ++picture;
    if (picture == 0) {
      ++split.early;  // changed before the reading frame ended: not this press
      continue;
    }
    split.total.push_back(static_cast<double>(press.shown - press.pressed) / 1e6);
    split.toRead.push_back(std::max(0.0, static_cast<double>(readAt - press.pressed) / 1e6));
    split.readToPixels.push_back(static_cast<double>(press.shown - std::max(readAt, press.pressed)) / 1e6);
    split.pictures.push_back(picture);
    if (std::getenv("ZQV_FLIPPER_DETAIL") != nullptr) {
      std::printf("  press %c at %+.1f: swaps", press.side == 0 ? 'L' : 'R',
                  static_cast<double>(readAt - press.pressed) / 1e6);
      for (size_t k = 0; k < 4 && reading + k < lines->frames.size(); ++k) {
        std::printf(" %+.1f (%.4f)", static_cast<double>(lines->frames[reading + k].end - readAt) / 1e6,
                    lines->frames[reading + k].angle[press.side]);
      }
      std::printf(", seen %+.1f ms after the reading frame's start\n", static_cast<double>(press.shown - readAt) / 1e6);
    }
  }
  return split;
}

void Report(const sSplit& split, const std::vector<double>& intervals, int seen, int dryHits) {
  const double frame = Percentile(intervals, 0.5);
  std::printf("flipper latency, %d of %d presses seen (frame interval median %.1f ms over %zu frames)\n", seen,
              kPresses, frame, intervals.size());
  std::printf(
      "  dry runs that saw a change: %d of %d; changes before the reading frame's picture: %d; presses "
      "never read: %d\n",
      dryHits, kDryRuns, split.early, split.unread);
  for (const auto& [name, values] :
       {std::pair<const char*, const std::vector<double>*>{"press to pixels", &split.total},
        {"press to the frame reading the key", &split.toRead},
        {"that frame to pixels", &split.readToPixels}}) {
    const double median = Percentile(*values, 0.5), p90 = Percentile(*values, 0.9);
    std::printf("  %-36s median %6.1f ms (%.2f frames), p90 %6.1f ms (%.2f frames), %zu samples\n", name, median,
                frame > 0 ? median / frame : 0.0, p90, frame > 0 ? p90 / frame : 0.0, values->size());
  }
  std::vector<int> counts(6, 0);
  for (double p : split.pictures) ++counts[std::min<size_t>(5, static_cast<size_t>(p))];
  std::printf(
      "  picture that first showed the flipper, counted from the reading frame's own (1): median %.0f "
      "[1: %d, 2: %d, 3: %d, 4: %d, 5+: %d]\n",
      Percentile(split.pictures, 0.5), counts[1], counts[2], counts[3], counts[4], counts[5]);
  std::printf("  stored hinge turn drawn in picture");
  for (size_t k = 0; k < split.turns.size(); ++k) std::printf(" %zu: %.4f", k + 1, Percentile(split.turns[k], 0.5));
  std::printf(" rad (medians)\n");
}

int Play(Display* x, Window window, sGameLines* lines) {
  cPlayer player(x, window, lines);
  // The game starts, then the ball settles in its lane.
  const int64_t deadline = NowNs() + 120 * 1000000000LL;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lines->lock);
      if (lines->playing) break;
    }
    if (NowNs() > deadline) {
      std::fprintf(stderr, "the game never started\n");
      return 1;
    }
    SleepMs(10);
  }
  if (!player.WaitFrames(120)) return 1;
  XSetInputFocus(x, window, RevertToParent, CurrentTime);
  XFlush(x);
  XWindowAttributes attributes;
  XGetWindowAttributes(x, window, &attributes);
  const sRegion halves[2] = {
      {0, attributes.height / 2, attributes.width / 2, attributes.height / 2},
      {attributes.width / 2, attributes.height / 2, attributes.width / 2, attributes.height / 2}};
  const KeySym keys[2] = {XK_Shift_L, XK_Shift_R};
  std::vector<size_t> masks[2];
  sRegion regions[2];
  for (int side = 0; side < 2; ++side) {
    const std::vector<size_t> mask = player.FlipperMask(halves[side], keys[side], side);
    if (mask.size() < static_cast<size_t>(4 * kChangedPixels)) {
      std::fprintf(stderr, "no flipper moved on screen (%zu pixels)\n", mask.size());
      return 1;
    }
    // Only the mask's box is read while a press is watched: a small read
    // keeps the poll close to the picture.
    regions[side] = BoxOf(halves[side], mask, &masks[side]);
  }
  std::printf("flipper pixels watched: left %zu, right %zu\n", masks[0].size(), masks[1].size());

  std::mt19937 random(1234);
  int dryHits = 0;
  for (int run = 0; run < kDryRuns; ++run) {
    const int side = run % 2;
    if (!player.WaitFlipperStill(side)) return 1;
    const std::vector<uint32_t> rest = player.Grab(regions[side]);
    const int64_t hit = player.WatchFor(regions[side], rest, masks[side], NowNs(), 300000000);
    dryHits += hit != 0 ? 1 : 0;
    if (hit != 0) {
      const std::vector<uint32_t> now = player.Grab(regions[side]);
      int l = 99999, r = -1, t = 99999, b = -1, n = 0;
      for (size_t p : masks[side]) {
        if (now[p] == rest[p]) continue;
        ++n;
        const int px = static_cast<int>(p % static_cast<size_t>(regions[side].width));
        const int py = static_cast<int>(p / static_cast<size_t>(regions[side].width));
        l = std::min(l, px);
        r = std::max(r, px);
        t = std::min(t, py);
        b = std::max(b, py);
      }
      std::fprintf(stderr, "dry hit side %d: %d pixels in %d..%d x %d..%d angle %f\n", side, n, l, r, t, b,
                   player.LastFrame().angle[side]);
    }
  }

  std::vector<sPress> presses;
  const int64_t firstPress = NowNs();
  for (int press = 0; press < kPresses; ++press) {
    const int side = press % 2;
    if (!player.WaitFlipperStill(side)) return 1;
    SleepMs(static_cast<int>(random() % 40));  // a random moment of the frame
    const std::vector<uint32_t> rest = player.Grab(regions[side]);
    sPress record;
    record.side = side;
    record.pressed = NowNs();
    Key(x, keys[side], true);
    record.shown = player.WatchFor(regions[side], rest, masks[side], record.pressed, kWatchNs);
    player.WaitFlipperStill(side);
    Key(x, keys[side], false);
    presses.push_back(record);
  }
  const int64_t lastPress = NowNs();
  if (!player.WaitFrames(10)) return 1;

  std::vector<double> intervals;
  {
    std::lock_guard<std::mutex> guard(lines->lock);
    for (size_t i = 1; i < lines->frames.size(); ++i) {
      if (lines->frames[i - 1].start < firstPress || lines->frames[i].start > lastPress) continue;
      intervals.push_back(static_cast<double>(lines->frames[i].start - lines->frames[i - 1].start) / 1e6);
    }
  }
  const sSplit split = Split(presses, lines);
  int seen = 0;
  for (const sPress& press : presses) seen += press.shown != 0 ? 1 : 0;
  Report(split, intervals, seen, dryHits);
  return split.total.empty() || dryHits != 0 ? 1 : 0;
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
    result = Play(x, window, &lines);
  } else {
    std::fprintf(stderr, "the game's window never showed\n");
  }
  if (x != nullptr) XCloseDisplay(x);
  if (game.pid > 0) {
    kill(game.pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(game.pid, &status, WNOHANG) == 0; ++i) SleepMs(10);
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

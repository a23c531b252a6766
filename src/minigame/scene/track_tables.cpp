// The track tables: flags and segment numbers of the 10-unit cells up to
// x 100000, and their generators.
#include <cstdio>

#include "kernel/random.h"
#include "minigame/state/internal/scene_track.h"

namespace zqv {

namespace {

constexpr int32_t kTrackEnd = 100000;

int32_t lowestBit(int32_t value) {
  for (int32_t bit = 0; bit < 32; ++bit) {
    if ((value >> bit) & 1) return bit;
  }
  return 0;
}

}  // namespace

void cSceneTrack::setTrackRange(int32_t from, int32_t to, int32_t flags, int32_t value) {
  for (int32_t c = from / 10; c < to / 10; ++c) {
    if (c < 0 || c >= kTrackCells) continue;
    trackFlags[c] = flags;
    trackValues[c] = value;
  }
}

int32_t cSceneTrack::trackCell(float x) const {
  // Truncated toward zero, so -5 reads cell 0; beyond the int range counts
  // as past the table.
  const bool inRange = x > -2147483648.0f && x < 2147483648.0f;
  const int32_t c = inRange ? static_cast<int32_t>(x) / 10 : kTrackCells;
  if (static_cast<uint32_t>(c) > static_cast<uint32_t>(kTrackCells - 1)) {
    std::printf("ERROR fixarray[index] \n");
    return 0;
  }
  return c;
}

int32_t cSceneTrack::trackFlagsAt(float x) const { return trackFlags[trackCell(x)]; }

int32_t cSceneTrack::trackValueAt(float x) const { return trackValues[trackCell(x)]; }

void cSceneTrack::generateTrack() {
  int32_t counters[64];
  for (int32_t& counter : counters) counter = 1;
  int32_t x = 0;
  for (int32_t k = 0; x < kTrackEnd; ++k) {
    int32_t kind = 16;
    if (k % 3 == 0) kind = 2;
    if (k % 3 == 1) kind = counters[0] % 2 == 1 ? 1 : 17;
    const int32_t extra = kind == 1 || kind == 16 || (kind == 2 && x > 800) ? 4 : 0;
    int32_t end = x + NextRandom() % 50 + ((kind & 1) != 0 ? 250 : 150);
    if ((kind & 2) != 0 && NextRandom() % 1000 > 700) end += 80;
    const int32_t index = (kind & 1) != 0 ? 0 : lowestBit(kind);
    setTrackRange(x, end, kind | extra, counters[index]);
    counters[index] += 1;
    setTrackRange(end, end + 15, 0, 0);
    x = end + 15;
  }
}

void cSceneTrack::generateTrackMode6() {
  int32_t counter = 1;
  int32_t x = 0;
  while (x < kTrackEnd) {
    const int32_t end = x + NextRandom() % 50 + 150;
    setTrackRange(x, end, 32, counter);
    counter += 1;
    setTrackRange(end, end + 25, 0, 0);
    x = end + 25;
  }
}

void cSceneTrack::generateTrackMode7() {
  int32_t counters[3] = {1, 1, 1};
  setTrackRange(0, 120, 0, 0);
  int32_t x = 120;
  for (int32_t k = 0; x < kTrackEnd; ++k) {
    const int32_t slot = k % 3;
    const int32_t kind = 128 << slot;
    const int32_t end = x + NextRandom() % 50 + 150;
    setTrackRange(x, end, kind, counters[slot]);
    counters[slot] += 1;
    setTrackRange(end, end + 25, 0, 0);
    x = end + 25;
  }
}

}  // namespace zqv

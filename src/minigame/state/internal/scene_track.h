// The scene's track tables (scene/track_tables.cpp): the flags and segment
// numbers of the 10-unit cells up to x 100000, read by position, and the
// generators of the normal, mode-6 and mode-7 tracks.
#pragma once

#include <cstdint>

namespace zqv {

class cSceneTrack {
 public:
  static constexpr int32_t kTrackCells = 10000;

  cSceneTrack() = default;
  cSceneTrack(const cSceneTrack&) = delete;
  cSceneTrack& operator=(const cSceneTrack&) = delete;

  // Cells from / 10 up to below to / 10 (none at or past the table's end).
  void setTrackRange(int32_t from, int32_t to, int32_t flags, int32_t value);
  int32_t trackFlagsAt(float x) const;
  int32_t trackValueAt(float x) const;
  void generateTrack();
  void generateTrackMode6();
  void generateTrackMode7();

  int32_t trackFlags[kTrackCells] = {};
  int32_t trackValues[kTrackCells] = {};

 private:
  int32_t trackCell(float x) const;
};

}  // namespace zqv

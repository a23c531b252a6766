// Ghost tracks: text files of recorded samples in the save folder, one per
// track of a stage folder, and the car index a saved record names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "minigame/state/level_groups.h"

namespace zqv {

// "@" + stage folder + "_track_" + (track index + 1) + ".dat".
std::string ghostTrackFileName(const std::string& stageDir, int32_t trackIndex);

// Appends the samples of the text: a stamp, then three groups of four floats.
// A sample counts when all twelve floats were read, or when the text ends
// right at a group's fourth float (the unread groups keep 0, 0, 0, 1).
void readGhostSamples(const std::string& text, std::vector<GhostSample>& samples);

// Replaces the samples with those of the track's ghost file; 1 when the file
// had content, else 0 (the samples are left empty).
int32_t loadGhostTrackFile(const std::string& stageDir, int32_t trackIndex, std::vector<GhostSample>& samples);

// A saved car index as an index into a list of carCount cars: above the
// last car it is the last, below 1 (or with no cars) it is 0.
int32_t clampSavedCarIndex(int64_t value, size_t carCount);

}  // namespace zqv

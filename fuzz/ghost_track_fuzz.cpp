// The minigame's ghost track reader: the bytes are a ghost track file's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "minigame/game_object/ghost_track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<zqv::GhostSample> samples;
  zqv::readGhostSamples(std::string(reinterpret_cast<const char*>(data), size), samples);
  return 0;
}

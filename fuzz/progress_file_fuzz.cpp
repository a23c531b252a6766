// The minigame progress file's reader: the bytes are the file's text, read
// into a progress with two stages of tracks and three cars.
#include <cstddef>
#include <cstdint>
#include <string>

#include "minigame/game_object/progress_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zqv::MinigameProgress progress;
  progress.carCount = 3;
  progress.tracks["hill300"].resize(3);
  progress.tracks["desert"].resize(1);
  zqv::readProgressText(std::string(reinterpret_cast<const char*>(data), size), progress);
  return 0;
}

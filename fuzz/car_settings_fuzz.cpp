// The minigame's car settings reader over any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "minigame/scene/car_settings_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zqv::CarTuning tuning;
  zqv::readCarSettings(std::string(reinterpret_cast<const char*>(data), size), tuning);
  return 0;
}

// The minigame's terrain number reader over any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "minigame/scene/number_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<float> values;
  zqv::readNumbers(text, values);
  return 0;
}

// The minigame's terrain shape reader: the bytes are a shape file's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "minigame/levelgen/shape_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<float> shape = zqv::parseShape(std::string(reinterpret_cast<const char*>(data), size));
  // Fewer than four numbers give nothing; otherwise the closing sample is 0.
  if (!shape.empty() && (shape.size() < 5 || shape.back() != 0.0f)) __builtin_trap();
  return 0;
}

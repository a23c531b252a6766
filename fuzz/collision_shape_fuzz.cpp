// The minigame's collision outline reader over any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "minigame/files/collision_shape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zqv::CollisionShape shape;
  zqv::readCollisionShape(std::string(reinterpret_cast<const char*>(data), size), "fuzz", shape);
  return 0;
}

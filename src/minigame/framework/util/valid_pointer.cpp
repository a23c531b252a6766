#include "minigame/framework/util/valid_pointer.h"

#include <cstdint>

namespace zqv::util {

bool isValidPointer(const void* pointer) {
  static constexpr uint64_t kFills[] = {0xBAADF00D, 0xBAADC0FE, 0xFEEEFEEE, 0xCDCDCDCD, 0xDDDDDDDD, 0xFDFDFDFD};
  const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
  if (value == 0) return false;
  for (uint64_t fill : kFills) {
    if (value == fill || value == (fill << 32 | fill)) return false;
  }
  return true;
}

}  // namespace zqv::util

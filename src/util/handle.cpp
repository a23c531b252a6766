#include "util/handle.h"

namespace zqv::util {

int32_t* new_handle_cell() { return new int32_t(kHandleStep); }

void free_handle_cell(int32_t* cell) { delete cell; }

std::recursive_mutex& handle_cell_lock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace zqv::util

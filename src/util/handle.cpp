#include "util/handle.h"

namespace zqv::util {

int32_t* new_handle_cell() { return new int32_t(kHandleStep); }

void free_handle_cell(int32_t* cell) { delete cell; }

}  // namespace zqv::util

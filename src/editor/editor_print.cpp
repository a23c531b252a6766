#include "editor/editor_print.h"

#include <cstdarg>
#include <cstdio>

namespace zqv {

void EditorPrint(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::fflush(stdout);
}

}  // namespace zqv

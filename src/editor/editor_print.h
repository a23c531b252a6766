// The editors print their traces and missing-object warnings straight to
// standard output (only the library readers log); each line is flushed at
// once so it stays in order with the guarded arrays' messages.
#pragma once

namespace zqv {

void EditorPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zqv

// The hooks callers install into the table: the material pass tells each of
// its steps, the flipper-key pass calls one at its end, and the drawing
// calls two around the scene with the frame time. Empty hooks are skipped.
#pragma once

#include <functional>

namespace zqv {

struct sTableHooks {
  // Told each step of the material pass as it starts, on the thread that
  // runs it ("wait", then the handler names); for tools and tests.
  std::function<void(const char* step)> materialStepHook;
  // The flipper-key pass calls the first; the drawing calls the other two
  // with the frame time.
  std::function<void()> flipperKeyHook;
  std::function<void(double)> preRenderHook;
  std::function<void(double)> postRenderHook;
};

}  // namespace zqv

#include "play/pinball_table.h"

#include "gfx/screen_frame.h"
#include "kernel/kernel.h"

namespace zqv {

// No table yet: the frame only reads the input and clears the screen.
int c_pinballtable::Update() {
  RunBlankScreenFrame(GetKernel());
  return 0;
}

}  // namespace zqv

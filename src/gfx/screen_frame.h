// The frame of a screen that has nothing of its own to draw yet: the input
// update, then a cleared frame between BeginScene and EndScene, whose end
// runs the main-thread tasks, the managers' collection and the swap.
#pragma once

#include <functional>

namespace zqv {

class cXKernel;

// draw, when given, runs inside the frame after the clear.
void RunBlankScreenFrame(cXKernel* kernel, const std::function<void()>& draw = nullptr);

}  // namespace zqv

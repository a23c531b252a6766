// The frame of a screen that has nothing of its own to draw yet: the input
// update, then a cleared frame between BeginScene and EndScene, whose end
// runs the main-thread tasks, the managers' collection and the swap.
#pragma once

namespace zqv {

class cXKernel;

void RunBlankScreenFrame(cXKernel* kernel);

}  // namespace zqv

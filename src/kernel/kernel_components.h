// Registers the kernel's own components (window, clock, input, screen
// controller) with a kernel, the main-loop and clock hooks that drive them
// and the window's scroll and touch hooks into the input. The
// application calls this before cXKernel::Run, beside its own factories.
#pragma once

namespace zqv {

class cXKernel;

void RegisterKernelComponents(cXKernel* kernel);

}  // namespace zqv

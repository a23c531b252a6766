// Registers the kernel's own components (window, clock, screen controller)
// with a kernel, and the main-loop and clock hooks that drive them. The
// application calls this before cXKernel::Run, beside its own factories.
#pragma once

class cXKernel;

void RegisterKernelComponents(cXKernel* kernel);

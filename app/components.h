// The application's side of the kernel's component creation: factories for
// every component the game asks for, and the render device's hooks.
#pragma once

namespace zqv {

class cXKernel;

void RegisterApplicationComponents(cXKernel* kernel);

// Sets a named kernel variable to an integer.
void SetKernelVariableInt(cXKernel* kernel, const char* name, long long value);

}  // namespace zqv

// Command-line switches given to the process's kernel for one test. The
// kernel keeps its command line for its life, so the switches go with it:
// at the end the process's kernel is deleted and the next GetKernel() makes
// a fresh, empty one (as after cXKernel::Run). Whatever the test hung on
// that kernel must be taken off before this object goes.
#pragma once

#include <initializer_list>

#include "kernel/kernel.h"

namespace zqv::testsupport {

class ProcessKernelSwitches {
 public:
  ProcessKernelSwitches() = default;
  ~ProcessKernelSwitches() { delete GetKernel(); }
  ProcessKernelSwitches(const ProcessKernelSwitches&) = delete;
  ProcessKernelSwitches& operator=(const ProcessKernelSwitches&) = delete;

  void Add(std::initializer_list<const char*> arguments) {
    for (const char* argument : arguments) GetKernel()->AddArgument(argument);
  }
};

}  // namespace zqv::testsupport

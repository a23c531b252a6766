// GetKernel's slot, for callers that ask for the kernel many times a frame
// (the dialog framework's state): one load, no call, no lock.
#pragma once

#include <atomic>

namespace zqv {

class cXKernel;

// Set by GetKernel when it makes a kernel, emptied by the kernel's
// destructor.
extern std::atomic<cXKernel*> g_kernelSlot;

cXKernel* GetKernel();

// The current kernel; GetKernel makes one when there is none.
inline cXKernel* CurrentKernel() {
  cXKernel* kernel = g_kernelSlot.load(std::memory_order_acquire);
  return kernel != nullptr ? kernel : GetKernel();
}

}  // namespace zqv

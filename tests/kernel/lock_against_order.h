// The lock-order tests take a lock against the order on purpose, to see
// the check report it. They take it through this function, by whose name
// ThreadSanitizer leaves the same inversion out of its reports
// (tsan_suppressions.cpp).
#pragma once

#include "kernel/locks.h"

namespace zqv {

// Lock() on the lock, from a frame of its own; Unlock() gives it back.
void LockAgainstTheOrder(cXCriticalSection& lock);

}  // namespace zqv

// What ThreadSanitizer leaves out of this executable's reports (read only by
// a ThreadSanitizer build): the lock-order tests' deliberate inversions,
// which its own lock-order detector sees too. They are named by the one
// function that takes a lock against the order.
#include "kernel/lock_against_order.h"

namespace zqv {

[[gnu::noinline]] void LockAgainstTheOrder(cXCriticalSection& lock) { lock.Lock(); }

}  // namespace zqv

extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() { return "deadlock:LockAgainstTheOrder\n"; }

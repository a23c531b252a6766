// What ThreadSanitizer leaves out of this executable's reports (read only by
// a ThreadSanitizer build): the lock-order tests take ranked locks against
// their order on purpose, to see the check report it, and the sanitizer's
// own lock-order detector sees the same inversions.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "deadlock:LockOrder_ALowerRankUnderAHigherOneIsReported_Test\n"
         "deadlock:WindowFixture_TheDeviceLockUnderTheWindowLockIsReported_Test\n";
}

#include "support/failing_rename.h"

#include <atomic>
#include <cerrno>

extern "C" int __real_rename(const char* from, const char* to);

namespace {

std::atomic<bool> g_armed{false};
std::atomic<int> g_refused{0};

}  // namespace

extern "C" int __wrap_rename(const char* from, const char* to) {
  if (g_armed.load()) {
    g_refused.fetch_add(1);
    errno = EIO;
    return -1;
  }
  return __real_rename(from, to);
}

namespace zqv::failing_rename {

void Arm() {
  g_refused.store(0);
  g_armed.store(true);
}
void Disarm() { g_armed.store(false); }
int Refused() { return g_refused.load(); }

}  // namespace zqv::failing_rename

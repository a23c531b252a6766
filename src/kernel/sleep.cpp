#include "kernel/sleep.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace zqv {

void SleepMs(double ms) {
  if (!(ms > 0)) return;
  // Whole microseconds; a fraction below one returns at once.
  const double microseconds = std::floor(ms * 1000.0);
  if (microseconds < 1) return;
  // An absolute deadline keeps the total right when a signal interrupts.
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  constexpr double kMaxSeconds = 100000000.0;  // far beyond any caller; keeps time_t sane
  const double seconds = std::fmin(std::floor(microseconds / 1e6), kMaxSeconds);
  const int64_t restNs = static_cast<int64_t>(microseconds - seconds * 1e6) * 1000;
  deadline.tv_sec += static_cast<time_t>(seconds);
  deadline.tv_nsec += static_cast<long>(restNs % 1000000000);
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_nsec -= 1000000000L;
    ++deadline.tv_sec;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace zqv

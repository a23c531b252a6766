// Puts the calling thread to sleep.
#pragma once

namespace zqv {

// Sleeps for `ms` milliseconds with microsecond resolution; 0 microseconds
// or fewer return at once.
void SleepMs(double ms);

}  // namespace zqv

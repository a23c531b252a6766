// The largest single allocation made through operator new while a watch is
// on, so a test can show a reader never asks for memory its input cannot
// back.
#pragma once

#include <cstddef>

namespace allocation_watch {

void Start();
// Ends the watch; the largest size asked for since Start.
size_t Stop();

}  // namespace allocation_watch

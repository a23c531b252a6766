// The developer overlay of cXDebug (status line, pages, profile name, keys)
// and the console's drawing, which need fonts and sprites and so live here.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cXDebug;

// Registers the overlay's drawer with cXDebug and forwards the log to an
// attached console. The application calls it once at start-up.
void RegisterDebugOverlay();
// The drawer: with the switch "debug", keys, console and pages.
void DrawDebugOverlay(cXDebug* debug);
// The lines of an overlay page above the status line: 2 the named timers
// not stale after frameTime, 3 at most 26 named allocations, 4 the queued
// debug text (taken), 5 the variables; empty for the others.
std::string OverlayPageText(cXDebug* debug, int32_t page, float frameTime);

}  // namespace zqv

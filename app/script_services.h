// The script's view of the engine parts above it, filled at start-up.
#pragma once

namespace zqv {

// Fills the table script's services (sound, fonts and sprites, scores and
// achievements) with the kernel's components.
void RegisterScriptServices();

}  // namespace zqv

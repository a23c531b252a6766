// Destroys a window from a connection of its own, as a window manager's
// forced close does; the destroy is done on the server when this returns.
#pragma once

#include <cstdint>

bool DestroyFromAnotherClient(uint64_t window);

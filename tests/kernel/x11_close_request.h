// Sends a window the close request a window manager sends (WM_DELETE_WINDOW).
#pragma once

#include <cstdint>

bool SendWindowManagerClose(uint64_t window);

// Focuses a shown window and taps a key on it through XTest, as a person
// pressing and letting go would: both events reach the server at once.
#pragma once

#include <cstdint>

// Waits (up to a minute) until the window is viewable, then gives it the
// input focus; false when it never showed.
bool FocusShownWindow(uint64_t window);
// Sends the key's press and release back to back; false without a display.
bool TapKey(const char* keysym);

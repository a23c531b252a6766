// The colour wheel of six stops shared by the expression built-in
// "hue2RGB", the table play screen and the artwork editor.
#pragma once

namespace zqv {

// Components 0 to 1 of the hue's colour: red, magenta, blue, cyan, green,
// yellow and back to red. Only the fractional part of the hue counts;
// negative hues wrap by the floor (-0.25 is 0.75); not finite gives red.
void hueToRgb(double hue, float rgb[3]);

}  // namespace zqv

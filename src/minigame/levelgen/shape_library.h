// The prepared terrain shapes: text files of numbers under "level/shape/",
// five sets of 24, stamped into the ground in the mode that asks for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

// folder + "terrain_" + index + ".txt"; the folder "01/" to "05/" for sets
// 1 to 5, none for any other set.
std::string shapeFileName(int32_t set, int32_t index);
// The text of "level/shape/" + name up to its first zero byte; empty when
// the file is missing or empty.
std::string readShapeFile(const std::string& name);
// The numbers and one closing 0, the first five and the last five samples
// faded by 0, 0.2, 0.4, 0.6 and 0.8 (the tail counted from the end, after
// the head). Fewer than four numbers give an empty shape.
std::vector<float> parseShape(const std::string& text);

}  // namespace zqv

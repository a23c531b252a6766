// The terrain files' number reader: every run of number characters (digits,
// "-" and ".", with an "e" exponent right after) in a text, as f32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class NumberReader {
 public:
  // Prints the text's length.
  explicit NumberReader(const std::string& text);

  // Skips to the next number and reads it; 0 at the end of the text.
  float next();
  // Skips to the next number character; false at the end of the text.
  bool skipToNumber();

 private:
  bool isNumberChar(size_t at) const;
  // Sign, digits and at most one point.
  double readMantissa();

  bool numberChars[256] = {};
  size_t cursor = 0;
  const std::string& text;
};

// Appends every number of the text (one 0 for an empty one).
void readNumbers(const std::string& text, std::vector<float>& out);

}  // namespace zqv

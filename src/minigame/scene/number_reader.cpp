#include "minigame/scene/number_reader.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace zqv {

NumberReader::NumberReader(const std::string& source) : text(source) {
  for (char c = '0'; c <= '9'; ++c) numberChars[static_cast<unsigned char>(c)] = true;
  numberChars[static_cast<unsigned char>('-')] = true;
  numberChars[static_cast<unsigned char>('.')] = true;
  std::printf("%d \n", static_cast<int>(text.size() > INT32_MAX ? INT32_MAX : text.size()));
}

bool NumberReader::isNumberChar(size_t at) const {
  return at < text.size() && numberChars[static_cast<unsigned char>(text[at])];
}

bool NumberReader::skipToNumber() {
  while (cursor < text.size() && !isNumberChar(cursor)) ++cursor;
  return cursor < text.size();
}

double NumberReader::readMantissa() {
  double sign = 1;
  if (cursor < text.size() && text[cursor] == '-') {
    sign = -1;
    ++cursor;
  }
  double sum = 0;
  double divisor = 1;
  bool point = false;
  while (cursor < text.size()) {
    const char c = text[cursor];
    if (c >= '0' && c <= '9') {
      sum = sum * 10 + (c - '0');
      if (point) divisor *= 10;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++cursor;
  }
  return point ? sign * sum / divisor : sign * sum;
}

float NumberReader::next() {
  if (!skipToNumber()) return 0.0f;
  const double mantissa = readMantissa();
  double exponent = 0;
  if (cursor < text.size() && text[cursor] == 'e') {
    ++cursor;
    exponent = readMantissa();
  }
  const double value = mantissa * std::pow(10.0, exponent);
  // Out of the f32 range (or no number at all) without an undefined cast.
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return INFINITY;
  if (value < -FLT_MAX) return -INFINITY;
  return static_cast<float>(value);
}

void readNumbers(const std::string& text, std::vector<float>& out) {
  NumberReader reader(text);
  do {
    out.push_back(reader.next());
  } while (reader.skipToNumber());
}

}  // namespace zqv

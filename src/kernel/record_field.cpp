#include "kernel/record_field.h"

#include <cstdio>
#include <cstring>

namespace zqv {

namespace record_field_detail {

bool AppendField(char* record, size_t capacity, char type, const char* value) {
  if (record == nullptr || capacity == 0) return false;
  if (capacity > kRecordSize) capacity = kRecordSize;  // readers stop there
  const size_t used = strnlen(record, capacity);
  if (used == capacity) return false;  // not terminated within its buffer
  const size_t valueLength = value != nullptr ? std::strlen(value) : 0;
  // Type letter, value, '#' and the terminating zero.
  if (capacity - used < valueLength + 3) return false;
  char* end = record + used;
  *end++ = type;
  if (valueLength > 0) std::memcpy(end, value, valueLength);
  end += valueLength;
  *end++ = '#';
  *end = '\0';
  return true;
}

}  // namespace record_field_detail

bool AppendIntField(char* record, size_t capacity, int32_t n) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(n));
  return record_field_detail::AppendField(record, capacity, 'I', digits);
}

bool AppendStringField(char* record, size_t capacity, const char* text) {
  return record_field_detail::AppendField(record, capacity, 'S', text);
}

bool ReadField(char* destination, size_t capacity, const char* record, size_t& cursor) {
  if (record == nullptr || cursor >= kRecordSize || record[cursor] == '\0') return false;
  if (record[cursor] == '#' && cursor + 1 < kRecordSize && record[cursor + 1] == '#') return false;
  while (cursor < kRecordSize && record[cursor] == '#') ++cursor;
  size_t written = 0;
  while (cursor < kRecordSize && record[cursor] != '\0' && record[cursor] != '#') {
    if (destination != nullptr && written + 1 < capacity) destination[written++] = record[cursor];
    ++cursor;
  }
  if (destination != nullptr && capacity > 0) destination[written] = '\0';
  return true;
}

}  // namespace zqv

// '#'-separated record texts: each field is a type letter (I for a 32-bit
// integer, S for a text), the value and a '#'; "##" ends the record. A record
// is a zero-terminated text of at most kRecordSize bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zqv {

constexpr size_t kRecordSize = 1024;

// Appends "I<n>#" to the zero-terminated text in `record` (room for
// `capacity` bytes). A field that does not fit whole is not written and the
// call returns false.
bool AppendIntField(char* record, size_t capacity, int32_t n);
// Appends "S<text>#" under the same rule.
bool AppendStringField(char* record, size_t capacity, const char* text);

template <size_t N>
bool AppendIntField(char (&record)[N], int32_t n) {
  return AppendIntField(record, N, n);
}
template <size_t N>
bool AppendStringField(char (&record)[N], const char* text) {
  return AppendStringField(record, N, text);
}

// Reads the field at `cursor` (its type letter included) into `destination`
// (room for `capacity` bytes, cut to fit) and leaves the cursor on the '#'
// after it. False at the end of the record ("##", a zero byte or kRecordSize).
bool ReadField(char* destination, size_t capacity, const char* record, size_t& cursor);

template <size_t N>
bool ReadField(char (&destination)[N], const char* record, size_t& cursor) {
  return ReadField(destination, N, record, cursor);
}

}  // namespace zqv

// The saved-variable record: a plain text "#" + (name token, value token)
// pairs + "#", kept as its MD5 digest followed by the scrambled record in
// the game's own six-bit text form. The campaign and the artwork editor's
// coins are stored this way among the UI settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

// The fixed buffers of the format: a plain record below 1024 bytes, an
// encoded part of at most 1024 characters.
inline constexpr size_t kSavedRecordLimit = 1024;

// Three bytes into four characters and back, in the game's bit order (not
// that of standard base64).
void EncodeSaveTextGroup(const uint8_t* in, char* out);
void DecodeSaveTextGroup(const char* in, uint8_t* out);
// Writes three zero bytes behind the input's end in `in` first (the caller
// leaves room for them), then ceil(length / 3) + 1 groups; returns the
// characters written (no terminator).
int32_t EncodeSaveText(uint8_t* in, char* out, int32_t length);
// Four characters at a time, characters past the end count as NUL; returns
// the bytes written (3 per group, so out needs 3 * ceil(length / 4)).
int32_t DecodeSaveText(const char* in, uint8_t* out, int32_t length);
// The encoded length EncodeSaveText gives for that many bytes.
inline size_t EncodedSaveTextLength(size_t bytes) { return ((bytes + 2) / 3 + 1) * 4; }

// Shuffles in place; the same seed always gives the same order.
void SeededShuffle(int32_t* values, int32_t count, int32_t seed);

// One record under construction, in the order the values are added.
class cSavedRecord {
 public:
  void AddString(const std::string& name, const std::string& value);
  void AddInt(const std::string& name, int32_t value);
  void AddFloat(const std::string& name, float value);  // "%f"
  // The plain record, ending in "##".
  std::string Plain() const { return m_text + "#"; }

 private:
  std::string m_text = "#";
};

// Digest + encoded scrambled record; false (and out untouched) when the
// record or its encoding is beyond the format's fixed buffers.
bool SealSavedRecord(const std::string& plain, std::string* out);

// One name/value pair of a record: the type letter and its text.
struct sSavedToken {
  char type = 0;
  std::string text;
};
struct sSavedPair {
  sSavedToken name;
  sSavedToken value;
};
// The pairs of a saved text; false, with nothing read, for a text of 32
// characters or fewer, one that decodes beyond the format's limit, one
// without "##" or one whose digest does not match.
bool OpenSavedRecord(const std::string& saved, std::vector<sSavedPair>* pairs);

}  // namespace zqv

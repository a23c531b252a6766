#include "play/save_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fs/md5.h"
#include "fs/scramble.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

constexpr char kSaveAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kDigestLength = 32;

// The alphabet to 0..63, "=" to 64, everything else (NUL too) to 127.
struct sSaveTextReverse {
  uint8_t value[256];
  constexpr sSaveTextReverse() : value() {
    for (int i = 0; i < 256; ++i) value[i] = 127;
    for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kSaveAlphabet[i])] = static_cast<uint8_t>(i);
    value[static_cast<uint8_t>('=')] = 64;
  }
};
constexpr sSaveTextReverse kSaveTextReverse;

// A token of the record from position `at`: any "#" skipped, then up to the
// next "#", NUL or end. False at a NUL, the end or a "#" followed by "#".
bool ReadSavedToken(const std::string& text, size_t& at, std::string* token) {
  while (at < text.size() && text[at] == '#') {
    if (at + 1 < text.size() && text[at + 1] == '#') return false;
    ++at;
  }
  if (at >= text.size() || text[at] == '\0') return false;
  const size_t start = at;
  while (at < text.size() && text[at] != '#' && text[at] != '\0') ++at;
  *token = text.substr(start, at - start);
  return true;
}

}  // namespace

void EncodeSaveTextGroup(const uint8_t* in, char* out) {
  const uint8_t a = in[0], b = in[1], c = in[2];
  out[0] = kSaveAlphabet[a & 0x3F];
  out[1] = kSaveAlphabet[((a >> 6) << 4) | (b & 0x0F)];
  out[2] = kSaveAlphabet[((b >> 4) << 2) | (c & 0x03)];
  out[3] = kSaveAlphabet[c >> 2];
}

void DecodeSaveTextGroup(const char* in, uint8_t* out) {
  const uint32_t r0 = kSaveTextReverse.value[static_cast<uint8_t>(in[0])];
  const uint32_t r1 = kSaveTextReverse.value[static_cast<uint8_t>(in[1])];
  const uint32_t r2 = kSaveTextReverse.value[static_cast<uint8_t>(in[2])];
  const uint32_t r3 = kSaveTextReverse.value[static_cast<uint8_t>(in[3])];
  out[0] = static_cast<uint8_t>((r0 | ((r1 & 0x30) << 2)) & 0xFF);
  out[1] = static_cast<uint8_t>((r1 & 0x0F) | ((r2 << 2) & 0xF0));
  out[2] = static_cast<uint8_t>(((r3 << 2) | (r2 & 0x03)) & 0xFF);
}

int32_t EncodeSaveText(uint8_t* in, char* out, int32_t length) {
  if (length < 0) length = 0;
  std::memset(in + length, 0, 3);
  // One group more than the data needs: the text always ends in zeros.
  const int32_t groups = (length + 2) / 3 + 1;
  for (int32_t g = 0; g < groups; ++g) {
    uint8_t group[3] = {0, 0, 0};
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t at = g * 3 + k;
      if (at < length + 3) group[k] = in[at];
    }
    EncodeSaveTextGroup(group, out + g * 4);
  }
  return groups * 4;
}

int32_t DecodeSaveText(const char* in, uint8_t* out, int32_t length) {
  if (length <= 0) return 0;
  const int32_t groups = (length + 3) / 4;
  for (int32_t g = 0; g < groups; ++g) {
    char group[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < 4 && g * 4 + k < length; ++k) group[k] = in[g * 4 + k];
    DecodeSaveTextGroup(group, out + g * 3);
  }
  return groups * 3;
}

void SeededShuffle(int32_t* values, int32_t count, int32_t seed) {
  uint32_t x = static_cast<uint32_t>(seed);
  for (int32_t i = count - 1; i >= 1; --i) {
    // xorshift32 with sign-propagating right shifts, then the xorshift64*
    // multiplier on the sign-extended value.
    x ^= static_cast<uint32_t>(static_cast<int32_t>(x) >> 12);
    x ^= x << 25;
    x ^= static_cast<uint32_t>(static_cast<int32_t>(x) >> 27);
    const uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(x))) * 0x2545F4914F6CDD1DULL;
    x = static_cast<uint32_t>(p);
    // |p| without the overflow of the most negative value.
    const uint64_t magnitude = static_cast<int64_t>(p) < 0 ? 0 - p : p;
    const int32_t j = static_cast<int32_t>(magnitude % static_cast<uint64_t>(i + 1));
    std::swap(values[i], values[j]);
  }
}

void cSavedRecord::AddString(const std::string& name, const std::string& value) {
  m_text += "S" + name + "#S" + value + "#";
}

void cSavedRecord::AddInt(const std::string& name, int32_t value) {
  m_text += "S" + name + "#I" + std::to_string(value) + "#";
}

void cSavedRecord::AddFloat(const std::string& name, float value) {
  char number[64];
  std::snprintf(number, sizeof number, "%f", static_cast<double>(value));
  m_text += "S" + name + "#F" + number + "#";
}

bool SealSavedRecord(const std::string& plain, std::string* out) {
  if (plain.size() >= kSavedRecordLimit || EncodedSaveTextLength(plain.size()) > kSavedRecordLimit) {
    XLog(LOG_ERROR, "c_pinballtable", "saved record of %d bytes is beyond the format's limit, not stored",
         static_cast<int32_t>(plain.size()));
    return false;
  }
  const std::string digest = MD5String(plain);
  std::vector<uint8_t> bytes(plain.begin(), plain.end());
  bytes.resize(plain.size() + 3);
  ScrambleContent(bytes.data(), 0, static_cast<uint32_t>(plain.size()));
  std::string encoded(EncodedSaveTextLength(plain.size()), '\0');
  encoded.resize(EncodeSaveText(bytes.data(), encoded.data(), static_cast<int32_t>(plain.size())));
  *out = digest + encoded;
  return true;
}

bool OpenSavedRecord(const std::string& saved, std::vector<sSavedPair>* pairs) {
  pairs->clear();
  if (saved.size() <= kDigestLength) return false;
  const std::string digest = saved.substr(0, kDigestLength);
  const std::string rest = saved.substr(kDigestLength);
  // A rest that would decode to 1024 bytes or more does not fit the
  // format's buffer: ignored like a wrong digest.
  const size_t decodedSize = (rest.size() + 3) / 4 * 3;
  if (decodedSize >= kSavedRecordLimit) return false;
  uint8_t buffer[kSavedRecordLimit] = {};
  const int32_t decoded = DecodeSaveText(rest.data(), buffer, static_cast<int32_t>(rest.size()));
  ScrambleContent(buffer, 0, static_cast<uint32_t>(decoded));

  const char* text = reinterpret_cast<const char*>(buffer);
  size_t end = 0;
  for (; end + 1 < static_cast<size_t>(decoded); ++end) {
    if (text[end] == '#' && text[end + 1] == '#') break;
  }
  if (end + 1 >= static_cast<size_t>(decoded)) return false;
  const std::string plain(text, end + 2);
  if (MD5String(plain) != digest) return false;

  size_t at = 1;
  sSavedPair pair;
  while (ReadSavedToken(plain, at, &pair.name.text)) {
    if (!ReadSavedToken(plain, at, &pair.value.text)) break;
    for (sSavedToken* token : {&pair.name, &pair.value}) {
      token->type = token->text[0];
      token->text.erase(0, 1);
    }
    pairs->push_back(pair);
  }
  return true;
}

}  // namespace zqv

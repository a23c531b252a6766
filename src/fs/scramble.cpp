#include "fs/scramble.h"

#include <bit>
#include <cstring>

namespace zqv {

namespace {

// The fixed values of both scramblers. This is obfuscation that keeps casual
// readers out of packaged and saved files, not protection: anyone with the
// program can undo it. Changing any value makes every existing file
// unreadable.
constexpr uint8_t kSeed[16] = {0x5A, 0x3C, 0x96, 0xE1, 0x2B, 0x7D, 0xC4, 0x18,
                               0x9F, 0x63, 0x0E, 0xB7, 0xD2, 0x45, 0x81, 0x6A};
constexpr uint32_t kStep = 0x9E3779B9u;
// Byte of the 64-bit mix taken for each position within a group of 8.
constexpr uint8_t kAltOrder[8] = {5, 2, 7, 0, 3, 6, 1, 4};
// The xorshift64* multiplier.
constexpr uint64_t kXorshiftMultiplier = 0x2545F4914F6CDD1DULL;

constexpr uint32_t SeedWord(int index) {
  return static_cast<uint32_t>(kSeed[index * 4]) | (static_cast<uint32_t>(kSeed[index * 4 + 1]) << 8) |
         (static_cast<uint32_t>(kSeed[index * 4 + 2]) << 16) | (static_cast<uint32_t>(kSeed[index * 4 + 3]) << 24);
}

struct sStreamState {
  uint32_t group = 0;  // 4-byte groups stepped so far
  uint32_t s0 = SeedWord(0);
  uint32_t s1 = SeedWord(1);
  uint32_t s2 = SeedWord(2);

  void Step() {
    s0 += s1;
    s1 ^= s2;
    s2 -= kStep;
    ++group;
  }
};

// Reaching a position costs one step per 4 bytes before it. Files are read
// front to back in pieces, so each thread keeps where its last call ended and
// goes on from there instead of starting over.
thread_local sStreamState t_lastState;

}  // namespace

void ScrambleContent(void* buffer, uint32_t position, uint32_t length) {
  if (buffer == nullptr || length == 0) return;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  uint32_t group = position / 4;
  sStreamState state = t_lastState.group <= group ? t_lastState : sStreamState{};
  while (state.group < group) state.Step();
  auto oneByte = [&](uint32_t i) {
    uint32_t p = position + i;
    bytes[i] ^= static_cast<uint8_t>(state.s0 >> (8 * (p % 4)));
    if (p % 4 == 3) state.Step();
  };
  uint32_t i = 0;
  for (; i < length && (position + i) % 4 != 0; ++i) oneByte(i);
  // Whole groups a word at a time: the group's bytes take s0 low byte first,
  // which is a little-endian word.
  if constexpr (std::endian::native == std::endian::little) {
    for (; length - i >= 4; i += 4) {
      uint32_t word;
      std::memcpy(&word, bytes + i, 4);
      word ^= state.s0;
      std::memcpy(bytes + i, &word, 4);
      state.Step();
    }
  }
  for (; i < length; ++i) oneByte(i);
  t_lastState = state;
}

void ScrambleContentAlt(void* buffer, uint32_t position, uint32_t length) {
  if (buffer == nullptr) return;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t p = position + i;
    uint32_t g = p >> 3;
    int32_t x = static_cast<int32_t>(SeedWord(static_cast<int>(g % 4)) ^ g);
    x ^= x >> 12;  // arithmetic shifts on purpose
    x ^= static_cast<int32_t>(static_cast<uint32_t>(x) << 25);
    x ^= x >> 27;
    uint64_t y = static_cast<uint64_t>(static_cast<int64_t>(x)) * kXorshiftMultiplier;
    bytes[i] ^= static_cast<uint8_t>(y >> (8 * kAltOrder[p % 8]));
  }
}

}  // namespace zqv

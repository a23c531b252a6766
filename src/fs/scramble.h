// The file layer's two content scramblers. Both are positional XOR streams:
// the value mixed into a byte depends only on its absolute position in the
// file, so pieces of any size at any position can be (un)scrambled, and the
// same call does both directions.
#pragma once

#include <cstdint>

namespace zqv {

void ScrambleContent(void* buffer, uint32_t position, uint32_t length);
void ScrambleContentAlt(void* buffer, uint32_t position, uint32_t length);

}  // namespace zqv

// The pointer test of the framework: not null and none of the fill patterns
// that freed or uninitialised memory shows in a checking heap.
#pragma once

namespace zqv::util {

// False for null and for the six debug fill values (0xBAADF00D, 0xBAADC0FE,
// 0xFEEEFEEE, 0xCDCDCDCD, 0xDDDDDDDD, 0xFDFDFDFD), alone or repeated over a
// 64-bit pointer. This heap never shows them; the test stays for code that
// reads pointers out of such memory.
bool isValidPointer(const void* pointer);

}  // namespace zqv::util

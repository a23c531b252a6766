// IEEE 754 binary16 conversion by lookup tables: the float's sign and
// exponent pick a base value and a shift for its mantissa, and the half's
// exponent picks a mantissa table row, an exponent and an offset on the way
// back. Float to half truncates the mantissa; half to float is exact.
#pragma once

#include <cstdint>

namespace zqv {

// Overflow becomes infinity of the same sign, underflow zero of the same
// sign; a NaN stays NaN when one of its top 10 mantissa bits is set, else
// becomes infinity.
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);

}  // namespace zqv

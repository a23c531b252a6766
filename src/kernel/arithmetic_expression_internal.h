// Helpers the expression evaluator and its built-ins share; not for callers.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

// A double truncated toward zero to a 32-bit integer; out-of-range values
// saturate and NaN gives 0.
int32_t ExpressionTruncate(double value);
// Fixed-point text with the given decimals, also for values the engine's
// writer does not hold (|v| of 2^31 or more, infinities, NaN).
std::string ExpressionFixedText(double value, uint32_t decimals);

}  // namespace zqv

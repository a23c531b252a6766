// The kernel variables the figures mode reads and writes, and its random
// floats. Without a
// variable table (a bare test kernel) reads give 0 and writes do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/random.h"

namespace zqv {

class cVariable;

// The named variable, created as an integer 0 when absent; null without a table.
cVariable* ModeVariable(const std::string& name);
int32_t ModeInt(const std::string& name);
float ModeFloat(const std::string& name);
void SetModeInt(const std::string& name, int32_t value);
void SetModeFloat(const std::string& name, float value);

// The mode's random floats in [0, range): (NextRandom mod 10000) x range / 10000.
inline float ModeRandom(float range) { return static_cast<float>(NextRandom() % 10000) * range / 10000.0f; }

}  // namespace zqv

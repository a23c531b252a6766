// The fast path's view of the SIMD layer (math/simd.h, shared with the AABB
// tree). The layer's add and sub are declared beside the engine's vector add
// and sub (vector_ops.h): found first, those would hide them.
#pragma once

#include "math/simd.h"

namespace zqv::phy {

using simd::add;
using simd::sub;

}  // namespace zqv::phy

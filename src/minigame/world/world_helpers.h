// Small helpers of the world renderer: the road band jitter, midpoint
// displacement of point chains, the seeded effect generator, near-window
// tests and a few list and matrix utilities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "util/guarded_arrays.h"

namespace zqv {

class cDrawBuffer;
class cMesh;
struct HeightMap2d;
struct GFXVertexBuffer;

// A mesh's vertices and indices, copied under read locks; false (and empty)
// when a buffer is being written elsewhere.
bool copyMeshData(cMesh* mesh, std::vector<GFXVertexBuffer>& vertices, std::vector<uint32_t>& indices);
// A new draw buffer over new buffers holding the data.
cDrawBuffer* makeDrawBuffer(const std::vector<GFXVertexBuffer>& vertices, const std::vector<uint32_t>& indices);
// Deletes a draw buffer that no mesh took, with its two buffers.
void deleteDrawBuffer(cDrawBuffer* drawBuffer);

// ((noiseHash(k) mod 200) / 100 - 1) x 0.1: -0.1 to 0.099.
float terrainJitter(uint32_t key);

// Midpoint displacement between points a and b: each midpoint takes the
// mean of its ends plus three NextRandom draws times the amplitude, which
// falls by decay at each level.
void displaceMidpoints(int32_t a, int32_t b, float amplitude, float decay, qvector<VECTOR3>& points);

// state := noiseHash(state); state >> 4, modulo n unless n is 0 or -1.
uint32_t seededRandom(uint32_t& state, int32_t n);

// The three rotation rows to unit length (a row of squared length 1e-30 or
// less stays).
void normalizeRotationRows(MATRIX4& matrix);
bool compareItemDepth(const VECTOR3& a, const VECTOR3& b);
bool compareInts(int32_t a, int32_t b);
// base alone for n = 0, else base "%s%02d" 1 to n.
std::vector<std::string> makeNumberedNames(const std::string& base, int32_t n);
// low < centre.x - eye.x <= high.
bool isInNearWindow(const VECTOR3& eye, const VECTOR3& centre, float low, float high);
bool overlapsNearWindow(const VECTOR3& eye, const VECTOR3& boxMin, const VECTOR3& boxMax, float low, float high);

// The sample index of a ground run from world unit start (two samples a
// unit), moved back so that the run ends at least 10 samples before the end
// of the profile.
int64_t clampedGroundStart(int64_t start, int64_t count, int64_t samples);
// The height at x between its two samples, the sample clamped to the
// profile (at least two samples).
float clampedHeightAt(const HeightMap2d& map, float x);
// The wheel dust's skid of a wheel spinning at w while moving at vx.
float emitterWheelSkid(float w, float vx);

}  // namespace zqv

// Models built in code instead of read from a file: a mesh from separate
// position, normal, texture and index arrays, an object from a bare list of
// triangle corners, a two-sided quad, a rectangle, and a profile swept along
// a path into a closed tube.
//
// Every vertex is opaque white; what a builder does not write stays zero,
// and AddMesh fills in tangents and the local box. Every mesh is named with
// the builder's name. Entries not made through the object manager belong to
// the caller.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "math/vector.h"

namespace zqv {

class cMesh;
class cObjectEntry;

// One texture-coordinate pair of the array builders.
struct sMeshTexCoord {
  float u, v;
};

// Vertex i takes positions[i], normals[i] and texCoords[i]; the indices are
// copied as they are. Null (nothing built) for a null entry, normal or
// texture arrays shorter than the positions, or an index naming a vertex
// that is not there.
cMesh* CreateMeshFromArrays(cObjectEntry* entry, const std::string& name, std::span<const VECTOR3> positions,
                            std::span<const VECTOR3> normals, std::span<const sMeshTexCoord> texCoords,
                            std::span<const uint32_t> indices);

// The object manager's entry under name (the one registered already, when
// there is one) with the mesh added. Null without an object manager, or
// when the arrays would build nothing (no entry is registered then).
cObjectEntry* CreateObjectFromArrays(const std::string& name, std::span<const VECTOR3> positions,
                                     std::span<const VECTOR3> normals, std::span<const sMeshTexCoord> texCoords,
                                     std::span<const uint32_t> indices);

// Points three at a time are triangles. One mesh per chunk of
// kPointsPerChunk points, plus one for the rest, which is empty when the
// count is a multiple of the chunk (so no points still give one mesh).
inline constexpr int32_t kPointsPerChunk = 90000;
cObjectEntry* CreateObjectFromPoints(const std::string& name, std::span<const VECTOR3> points);

// Corners at +-1 in the XY plane: a front facing -Z and a back facing +Z
// with its own vertices and the first texture coordinate mirrored.
cObjectEntry* CreateQuadObject(const std::string& name);

// The quad's front scaled by size (z only as size.z x 0).
cObjectEntry* CreateRectObject(const std::string& name, const VECTOR3& size);

// The profile's (a, b, d) placed at every path point c as c + a side + b up
// + d tangent, in a frame that follows the path; neighbouring rings are
// joined with the last profile point closing back to the first. Texture u
// runs 0 to 1 over the profile, v is half the path length so far. No
// normals. Null with fewer than two path or two profile points.
cObjectEntry* CreateSweepObject(const std::string& name, std::span<const VECTOR3> profile,
                                std::span<const VECTOR3> path);

}  // namespace zqv

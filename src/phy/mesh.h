// The collision mesh behind a mesh geom: triangles over vertices, the box of
// the vertices and the AABB tree the mesh colliders walk.
//
// The game builds a mesh over its own arrays (set_triangle_source,
// set_vertex_source, build), which it keeps alive and unchanged while the
// mesh is in use: nothing is copied but the tree. The mesh also keeps copies
// of its own (vertices, triangles, normals with per-corner indices, uvs) for
// meshes made here: copied in, merged, edited or generated. Editing never
// rebuilds the tree; call build again before the mesh is used. (The
// sphere-mesh query remembers triangles it has read under the tree's build
// id: corners changed without a new build are not seen.)
#pragma once

#include <cstdint>
#include <vector>

#include "aabb/tree.h"
#include "math/vector.h"
#include "phy/vector_ops.h"
#include "util/ref_count.h"

namespace zqv::phy {

// An array read in place: set when pointer, count and stride are all non-zero.
struct c_mesh_source {
  const void* pointer = nullptr;
  uint32_t count = 0;
  uint32_t stride = 0;  // bytes

  bool is_set() const { return pointer != nullptr && count != 0 && stride != 0; }
};

struct c_index_triple {
  uint32_t i[3];
};

struct c_uv {
  float u, v;
};

class c_mesh : public util::i_ref_<0> {
 public:
  c_mesh() = default;
  c_mesh(const c_mesh&) = delete;
  c_mesh& operator=(const c_mesh&) = delete;

  // Sources: recorded, not copied. Each empties the matching own array
  // (keeping its storage). False, and nothing changed, for a null pointer, a
  // zero count or a stride shorter than one element.
  bool set_vertex_source(const void* pointer, uint32_t count, uint32_t stride);
  bool set_triangle_source(const void* pointer, uint32_t count, uint32_t stride);
  bool set_normal_source(const void* pointer, uint32_t count, uint32_t stride);
  bool set_uv_source(const void* pointer, uint32_t count, uint32_t stride);

  // Copies into the own arrays; each clears the matching source. Refused
  // like the sources.
  bool set_vertices(const void* pointer, uint32_t count, uint32_t stride);
  bool set_triangles(const void* pointer, uint32_t count, uint32_t stride);
  // Three 16-bit indices at the start of each element, widened.
  bool set_triangles16(const void* pointer, uint32_t count, uint32_t stride);
  bool set_normals(const void* pointer, uint32_t count, uint32_t stride);
  bool set_normal_indices(const void* pointer, uint32_t count, uint32_t stride);
  bool set_uvs(const void* pointer, uint32_t count, uint32_t stride);

  // Builds the tree and the bounds over the sources, or over the own arrays
  // where no source is set. False when there is nothing to build from or the
  // tree refuses the arrays; the mesh must then not be given to a geom.
  bool build();
  // The own vertices and triangles are both non-empty.
  bool is_valid() const { return !vertices.empty() && !triangles.empty(); }
  // Mean of the own vertices; the origin without any.
  VECTOR3 get_centroid() const;

  // Editing the own arrays
  // Merges the other mesh's own arrays; false when it has no vertices or no
  // triangles. Missing normals become one (0, 1, 0), missing uvs (0, 0).
  bool append(const c_mesh& other);
  // Per-corner normals to one normal per vertex (the last corner naming a
  // vertex wins); false when an array it needs is empty.
  bool make_vertex_normals();
  // Rows 0 to 2 of the matrix applied to every own vertex; normals untouched.
  void transform_vertices(const c_matrix4& matrix);
  void flip_winding();
  void flip_normals();

  // Placement record; the engine itself places meshes through their geoms.
  VECTOR3 get_position() const;
  QUATERNION get_orientation() const;
  void set_position(const VECTOR3& position);
  void set_orientation(const QUATERNION& orientation);

  // Generators: each replaces the own vertices, triangles, normals and uvs.
  void make_triangle(const VECTOR3& p0, const VECTOR3& p1, const VECTOR3& p2);
  // (2 rows + 1) x (2 columns + 1) vertices around centre, half sizes
  // half_x and half_z, flat at centre.y.
  void make_grid(float half_x, float half_z, int32_t columns, int32_t rows, const VECTOR3& centre);
  // Heights from centre.y up to centre.y + height, from rand().
  void make_random_grid(float half_x, float height, float half_z, int32_t columns, int32_t rows, const VECTOR3& centre);
  // Random heights smoothed by passes, with a raised rim.
  void make_terrain(float half_x, float height, float half_z, int32_t columns, int32_t rows, int32_t passes,
                    const VECTOR3& centre);

  // The triangle interface the colliders read: indices and vertices in the
  // mesh's own frame. Unchecked.
  void get_triangle_indices(uint32_t triangle, uint32_t out[3]) const {
    mesh_interface.GetTriangleIndices(triangle, out);
  }
  void get_triangle(uint32_t triangle, VECTOR3 out[3]) const { mesh_interface.GetTriangle(triangle, out); }

  float bounds[6] = {};  // of the source vertices, by build
  aabb::Model model;
  aabb::MeshInterface mesh_interface;

  // Own arrays
  std::vector<VECTOR3> vertices;
  std::vector<c_index_triple> triangles;

  c_mesh_source vertex_source;
  c_mesh_source triangle_source;

  c_matrix4 transform = kIdentity4;
  uint8_t has_transform = 0;

  std::vector<VECTOR3> normals;
  std::vector<c_index_triple> normal_indices;  // per triangle, the normal of each corner
  std::vector<c_uv> uvs;                       // one per vertex

  // Recorded and cleared only; nothing reads them.
  c_mesh_source normal_source;
  c_mesh_source normal_index_source;
  c_mesh_source uv_source;

 private:
  void make_grid_layout(float half_x, float half_z, int32_t columns, int32_t rows, const VECTOR3& centre);
  void smooth_pass(int32_t columns, int32_t rows);
  void finish_grid(float half_x, float half_z, int32_t columns, int32_t rows);
  void grid_uvs(float half_x, float half_z);

  // build recorded the own arrays as sources: they are taken afresh at every
  // build, since growing them moves their storage.
  bool m_vertices_are_own = false;
  bool m_triangles_are_own = false;
};

}  // namespace zqv::phy

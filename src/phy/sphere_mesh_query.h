// A sphere geom against a triangle-mesh geom: the ball on the playfield,
// ramps and walls. The sphere collider wrapper finds the touched triangles;
// each becomes at most one candidate contact (closest point, depth,
// normal), candidates describing the same touch are merged, and the rest go
// to the world of the sphere's body.
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector.h"
#include "phy/contact.h"

namespace zqv::phy {

class c_collider_mesh_sphere;
struct c_body;
class i_geom;
struct c_matrix4;
struct c_sphere_shape;

namespace sphere_mesh_detail {
// An interior touch as merging reads it: its triangle and its point in the
// mesh's frame, with the offsets made when first read (its contact, or an
// edge touch near it). Interior touches are never changed by merging: each
// becomes its contact as soon as it is found.
struct c_interior_touch {
  c_interior_touch() {}  // made blank: the query writes every field it reads
  int32_t face_vertices[3];
  bool have_offsets;
  VECTOR3 point;
  VECTOR3 offset1;
  VECTOR3 offset2;
};

// A merged edge or corner touch.
struct c_mesh_touch {
  int32_t face_vertices[3];
  float depth;
  VECTOR3 offset1;
  VECTOR3 offset2;
  VECTOR3 normal;  // world, not yet normalised
  VECTOR3 face_normal;
};

// An edge or corner touch waiting to be merged, in the mesh's frame: its
// world point and normal are made only if it is kept or absorbed.
struct c_edge_touch {
  c_edge_touch() {}  // made blank, as an interior touch
  int32_t face_vertices[3];
  float depth;
  VECTOR3 point;        // closest point
  VECTOR3 normal;       // leaning normal, not yet normalised; made while merging
  VECTOR3 face_normal;  // unit
};

// A touched triangle with what the contact test works out from its corners
// alone, in the mesh's frame. Tagged with the build of the tree it was read
// under: a mesh's arrays stay unchanged between builds, and build ids are
// never reused, so a matching tag means the same corners. The face normal
// in the world and its tangents are kept too, tagged by the world matrix
// they were turned by (frame ids are never reused either).
struct c_triangle_entry {
  alignas(16) float rows[3][4] = {};  // x, y and z of up, e1, e2 (and 0) in lanes
  uint64_t build = 0;  // 0: empty
  uint32_t triangle = 0;
  int32_t ids[3] = {};
  VECTOR3 p0{}, p1{}, p2{};  // followed by e1: the corners are read four floats at a time
  VECTOR3 e1{}, e2{};       // p1 - p0, p2 - p0
  VECTOR3 up{};             // unit front normal (the x axis for a sliver)
  float a = 0, b = 0, c = 0;  // e1.e1, e1.e2, e2.e2
  float det = 0;              // |ac - b^2|
  bool no_face = false;       // back normal too short for an interior touch
  uint64_t frame = 0;         // 0: none
  // In a contact's order, so each pair is copied as one block.
  VECTOR3 world_normal{};  // unit, face_unit turned into the world
  VECTOR3 face_unit{};     // unit back normal, the face normal of a contact
  VECTOR3 tangent1{}, tangent2{};
  float unused[8] = {};  // to 256 bytes: a slot's place is its index shifted
};

// A world matrix seen recently, by the bits of its upper three rows.
struct c_frame_slot {
  uint64_t id = 0;  // 0: empty
  float rows[12] = {};
  // Its columns, the translation last, for turning points in SSE lanes.
  alignas(16) float columns[4][4] = {};
};
}  // namespace sphere_mesh_detail

// A sphere (centre x, y, z and radius) against the triangle p0, p1, p2
// (nine floats). False when the centre lies behind the triangle's front
// side (depth, s and t unwritten) or the closest point is farther than the
// radius (depth 0). Otherwise the closest point is p0 + s (p1 - p0) +
// t (p2 - p0), depth = radius - distance, and region is 0 inside the
// triangle, 1 to 6 on an edge or corner.
bool sphere_triangle_contact(const float sphere[4], const float triangle[9], float& depth, float& s, float& t,
                             int32_t& region);

// Folds candidate c into the records: touches of neighbouring triangles,
// coinciding touches and an interior and an edge touch less than 0.5 apart
// merge (an interior touch wins over an edge one, edge touches average);
// anything else is added.
void merge_mesh_contact(std::vector<c_contact>& records, const c_contact& c);

// Relative speeds below this have no usable direction: such a contact is
// kept whatever its normal.
inline constexpr float kMeshContactRestSpeed = 0.01f;

class c_sphere_mesh_query : public i_collision_query {
 public:
  // Makes the whole triangle table, so the tests read it unchecked.
  c_sphere_mesh_query();

  // The collider's result: whether the test could run. False, with the
  // other members left as they were, for a mesh geom without mesh data or a
  // pair with no wrapper to run it.
  bool collide(i_geom* sphere, i_geom* mesh, bool make_contacts);

  // Builds and hands over the contacts of the last test; answers the number
  // of touched triangles (not of contacts made).
  int32_t get_num_contacts() override;
  bool is_collided() override { return test_ran; }
  bool get_contact_status() override;

  c_collider_mesh_sphere* collider = nullptr;  // the wrapper of the last test, not owned
  bool test_ran = false;

 private:
  // get_num_contacts, given the mesh's world matrix and the world sphere
  // when the caller has them up to date (null: fetched here).
  int32_t build_contacts(const c_matrix4* current_world, const c_sphere_shape* current_sphere);
  // The contacts of a test that touched, with everything checked and current.
  // The centre is read four floats at a time: a float must follow it (the
  // fourth is never used).
  void make_contacts(const c_matrix4& world, const VECTOR3& centre, float radius, c_body* sphere_body,
                     c_body* mesh_body);
  // The slot of this world matrix: its id for the triangle table's world
  // normals, and its columns.
  const sphere_mesh_detail::c_frame_slot& frame_slot(const i_geom* mesh, const c_matrix4& world);

  // The touches of one test: interior ones, edge ones before merging and
  // the merged edge ones; kept so a steady scene allocates nothing.
  std::vector<sphere_mesh_detail::c_interior_touch> m_interior;
  std::vector<sphere_mesh_detail::c_edge_touch> m_raw;
  std::vector<sphere_mesh_detail::c_mesh_touch> m_candidates;
  // The triangles of recent tests, direct-mapped by build and index: a ball
  // meets the same few triangles step after step.
  std::vector<sphere_mesh_detail::c_triangle_entry> m_triangles;
  // World matrices of recent tests, direct-mapped by mesh geom.
  sphere_mesh_detail::c_frame_slot m_frames[16];
  uint64_t m_last_frame = 0;
  // The model of each contact handed to the world; the fields no query
  // writes keep their defaults.
  c_contact m_contact;
};

c_sphere_mesh_query& sphere_mesh_query();

// The dispatch's sphere/mesh test: collide with contact making, then the status.
bool sphere_mesh_pair_test(i_geom* sphere, i_geom* mesh);

}  // namespace zqv::phy

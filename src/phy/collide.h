// Pair dispatch: which collision query tests a pair of geometry kinds, and
// in which argument order.
#pragma once

#include <cstdint>

namespace zqv::phy {

class i_geom;
struct c_collision_queries;

// Geometry kinds: the low byte of a geom's type word.
enum geom_kind : uint32_t {
  geom_kind_plane = 1,
  geom_kind_sphere = 2,
  geom_kind_rcwheel = 3,
  geom_kind_ray = 5,
  geom_kind_lss = 6,  // capsule
  geom_kind_box = 7,
  geom_kind_mesh = 15,
};

inline constexpr uint32_t kGeomKindMask = 0xff;
// Or-ed into the type word: colliding pairs with this geom reach the
// detector callback.
inline constexpr uint32_t kGeomReportFlag = 0x100;

inline constexpr uint32_t geom_kind_of(uint32_t type) { return type & kGeomKindMask; }

enum class pair_query : uint8_t {
  none,
  sphere_mesh,
  rcwheel_mesh,
  ray_mesh,
  lss_mesh,
  box_mesh,
  mesh_mesh,
  sphere_plane,
  sphere_sphere,
  sphere_lss,
  box_sphere,
  box_plane,
  box_box,
  count,
};

struct c_pair_dispatch {
  pair_query query = pair_query::none;
  bool swapped = false;  // the query takes the second geom first
};

// The query for a pair of kinds. The mesh always goes second, a sphere
// before a plane and a capsule, a box before a plane, a sphere and a mesh.
c_pair_dispatch select_pair_query(uint32_t first_kind, uint32_t second_kind);

// select_pair_query as a table, for callers in a loop: every kind with a
// query is below kPairTableKinds.
inline constexpr uint32_t kPairTableKinds = 16;
struct c_pair_dispatch_table {
  c_pair_dispatch cell[kPairTableKinds][kPairTableKinds];  // [first kind][second kind]
};
extern const c_pair_dispatch_table pair_dispatch_table;

// Runs one query's test on (a, b) with contact making on and answers its
// contact status; the query is the one of the given set.
using pair_test_fn = bool (*)(c_collision_queries& queries, i_geom* a, i_geom* b);

struct c_pair_tests {
  pair_test_fn tests[static_cast<int>(pair_query::count)] = {};
};

// The engine's queries; an entry still null answers false (no test).
const c_pair_tests& engine_pair_tests();

// A kind pair's test among the engine's queries with its argument order,
// found in one step: null where select_pair_query has no query or the
// engine no test for it.
struct c_pair_call {
  pair_test_fn test = nullptr;
  bool swapped = false;
};
struct c_pair_call_table {
  c_pair_call cell[kPairTableKinds][kPairTableKinds];  // [first kind][second kind]
};
extern const c_pair_call_table engine_pair_calls;

// Tests two geoms with the query their kinds select, passing them in the
// order it expects, on the queries of the given set (a handler's).
// Null geoms and kind pairs without a query answer false.
bool collide_geoms(c_collision_queries& queries, i_geom* first, i_geom* second,
                   const c_pair_tests& tests = engine_pair_tests());

}  // namespace zqv::phy

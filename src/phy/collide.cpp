#include "phy/collide.h"

#include "phy/box_mesh_query.h"
#include "phy/box_queries.h"
#include "phy/geom.h"
#include "phy/mesh_mesh_query.h"
#include "phy/ray_query.h"
#include "phy/rcwheel_mesh_query.h"
#include "phy/sphere_mesh_query.h"
#include "phy/sphere_queries.h"

namespace zqv::phy {

namespace {

constexpr c_pair_dispatch SelectPairQuery(uint32_t first_kind, uint32_t second_kind) {
  using q = pair_query;
  const uint32_t p = first_kind;
  switch (second_kind) {
    case geom_kind_mesh:
      switch (p) {
        case geom_kind_sphere: return {q::sphere_mesh, false};
        case geom_kind_rcwheel: return {q::rcwheel_mesh, false};
        case geom_kind_ray: return {q::ray_mesh, false};
        case geom_kind_lss: return {q::lss_mesh, false};
        case geom_kind_box: return {q::box_mesh, false};
        case geom_kind_mesh: return {q::mesh_mesh, false};
        default: return {};
      }
    case geom_kind_sphere:
      switch (p) {
        case geom_kind_plane: return {q::sphere_plane, true};
        case geom_kind_sphere: return {q::sphere_sphere, false};
        case geom_kind_lss: return {q::sphere_lss, true};
        case geom_kind_box: return {q::box_sphere, false};
        case geom_kind_mesh: return {q::sphere_mesh, true};
        default: return {};
      }
    case geom_kind_plane:
      switch (p) {
        case geom_kind_sphere: return {q::sphere_plane, false};
        case geom_kind_box: return {q::box_plane, false};
        default: return {};
      }
    case geom_kind_box:
      switch (p) {
        case geom_kind_plane: return {q::box_plane, true};
        case geom_kind_sphere: return {q::box_sphere, true};
        case geom_kind_box: return {q::box_box, false};
        case geom_kind_mesh: return {q::box_mesh, true};
        default: return {};
      }
    case geom_kind_lss:
      switch (p) {
        case geom_kind_sphere: return {q::sphere_lss, false};
        case geom_kind_mesh: return {q::lss_mesh, true};
        default: return {};
      }
    case geom_kind_ray: return p == geom_kind_mesh ? c_pair_dispatch{q::ray_mesh, true} : c_pair_dispatch{};
    case geom_kind_rcwheel: return p == geom_kind_mesh ? c_pair_dispatch{q::rcwheel_mesh, true} : c_pair_dispatch{};
    default: return {};
  }
}

constexpr c_pair_dispatch_table MakeDispatchTable() {
  c_pair_dispatch_table t{};
  for (uint32_t i = 0; i < kPairTableKinds; ++i) {
    for (uint32_t j = 0; j < kPairTableKinds; ++j) t.cell[i][j] = SelectPairQuery(i, j);
  }
  return t;
}

// The queries fill their entries as they are built.
constexpr c_pair_tests MakeEngineTests() {
  c_pair_tests t;
  t.tests[static_cast<int>(pair_query::ray_mesh)] = &ray_mesh_pair_test;
  t.tests[static_cast<int>(pair_query::sphere_mesh)] = &sphere_mesh_pair_test;
  t.tests[static_cast<int>(pair_query::sphere_sphere)] = &sphere_sphere_pair_test;
  t.tests[static_cast<int>(pair_query::sphere_plane)] = &sphere_plane_pair_test;
  t.tests[static_cast<int>(pair_query::sphere_lss)] = &sphere_lss_pair_test;
  t.tests[static_cast<int>(pair_query::rcwheel_mesh)] = &rcwheel_mesh_pair_test;
  t.tests[static_cast<int>(pair_query::box_plane)] = &box_plane_pair_test;
  t.tests[static_cast<int>(pair_query::box_sphere)] = &box_sphere_pair_test;
  t.tests[static_cast<int>(pair_query::box_box)] = &box_box_pair_test;
  t.tests[static_cast<int>(pair_query::box_mesh)] = &box_mesh_pair_test;
  t.tests[static_cast<int>(pair_query::mesh_mesh)] = &mesh_mesh_pair_test;
  t.tests[static_cast<int>(pair_query::lss_mesh)] = &lss_mesh_pair_test;
  return t;
}

constexpr c_pair_tests kEngineTests = MakeEngineTests();

constexpr c_pair_call_table MakeCallTable() {
  c_pair_call_table t{};
  for (uint32_t i = 0; i < kPairTableKinds; ++i) {
    for (uint32_t j = 0; j < kPairTableKinds; ++j) {
      const c_pair_dispatch pick = SelectPairQuery(i, j);
      if (pick.query == pair_query::none) continue;
      t.cell[i][j] = {kEngineTests.tests[static_cast<int>(pick.query)], pick.swapped};
    }
  }
  return t;
}

}  // namespace

constinit const c_pair_dispatch_table pair_dispatch_table = MakeDispatchTable();
constinit const c_pair_call_table engine_pair_calls = MakeCallTable();

c_pair_dispatch select_pair_query(uint32_t first_kind, uint32_t second_kind) {
  if (first_kind >= kPairTableKinds || second_kind >= kPairTableKinds) return {};
  return pair_dispatch_table.cell[first_kind][second_kind];
}

const c_pair_tests& engine_pair_tests() { return kEngineTests; }

bool collide_geoms(c_collision_queries& queries, i_geom* first, i_geom* second, const c_pair_tests& tests) {
  if (first == nullptr || second == nullptr) return false;
  const c_pair_dispatch pick = select_pair_query(geom_kind_of(first->type), geom_kind_of(second->type));
  if (pick.query == pair_query::none) return false;
  const pair_test_fn test = tests.tests[static_cast<int>(pick.query)];
  if (test == nullptr) return false;
  return pick.swapped ? test(queries, second, first) : test(queries, first, second);
}

}  // namespace zqv::phy

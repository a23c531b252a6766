#include "phy/collide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/queries.h"
#include "phy/vector_ops.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::Near;

const uint32_t kAllKinds[] = {geom_kind_plane, geom_kind_sphere, geom_kind_rcwheel, geom_kind_ray,
                              geom_kind_lss,   geom_kind_box,    geom_kind_mesh};

struct DispatchCase {
  uint32_t first;
  uint32_t second;
  pair_query query;
  bool swapped;
};

// Every pair of kinds that has a query; all others must answer none.
const DispatchCase kDispatch[] = {
    {geom_kind_sphere, geom_kind_mesh, pair_query::sphere_mesh, false},
    {geom_kind_rcwheel, geom_kind_mesh, pair_query::rcwheel_mesh, false},
    {geom_kind_ray, geom_kind_mesh, pair_query::ray_mesh, false},
    {geom_kind_lss, geom_kind_mesh, pair_query::lss_mesh, false},
    {geom_kind_box, geom_kind_mesh, pair_query::box_mesh, false},
    {geom_kind_mesh, geom_kind_mesh, pair_query::mesh_mesh, false},
    {geom_kind_plane, geom_kind_sphere, pair_query::sphere_plane, true},
    {geom_kind_sphere, geom_kind_sphere, pair_query::sphere_sphere, false},
    {geom_kind_lss, geom_kind_sphere, pair_query::sphere_lss, true},
    {geom_kind_box, geom_kind_sphere, pair_query::box_sphere, false},
    {geom_kind_mesh, geom_kind_sphere, pair_query::sphere_mesh, true},
    {geom_kind_sphere, geom_kind_plane, pair_query::sphere_plane, false},
    {geom_kind_box, geom_kind_plane, pair_query::box_plane, false},
    {geom_kind_plane, geom_kind_box, pair_query::box_plane, true},
    {geom_kind_sphere, geom_kind_box, pair_query::box_sphere, true},
    {geom_kind_box, geom_kind_box, pair_query::box_box, false},
    {geom_kind_mesh, geom_kind_box, pair_query::box_mesh, true},
    {geom_kind_sphere, geom_kind_lss, pair_query::sphere_lss, false},
    {geom_kind_mesh, geom_kind_lss, pair_query::lss_mesh, true},
    {geom_kind_mesh, geom_kind_ray, pair_query::ray_mesh, true},
    {geom_kind_mesh, geom_kind_rcwheel, pair_query::rcwheel_mesh, true},
};

TEST(PairDispatch, EveryKindPairSelectsItsQueryAndOrder) {
  std::map<std::pair<uint32_t, uint32_t>, DispatchCase> expected;
  for (const DispatchCase& c : kDispatch) expected[{c.first, c.second}] = c;
  for (uint32_t first : kAllKinds) {
    for (uint32_t second : kAllKinds) {
      const c_pair_dispatch got = select_pair_query(first, second);
      const auto it = expected.find({first, second});
      if (it == expected.end()) {
        EXPECT_EQ(got.query, pair_query::none) << "kinds " << first << ", " << second << " must have no query";
        continue;
      }
      EXPECT_EQ(got.query, it->second.query) << "kinds " << first << ", " << second;
      EXPECT_EQ(got.swapped, it->second.swapped) << "kinds " << first << ", " << second;
    }
  }
}

// The one-step table the pair loop reads must answer as the dispatch and the
// engine's test table do, for every kind below the table's bound.
TEST(PairDispatch, EngineCallTableAgreesWithDispatchAndEngineTests) {
  const c_pair_tests& tests = engine_pair_tests();
  for (uint32_t first = 0; first < kPairTableKinds; ++first) {
    for (uint32_t second = 0; second < kPairTableKinds; ++second) {
      const c_pair_dispatch pick = select_pair_query(first, second);
      const c_pair_call& call = engine_pair_calls.cell[first][second];
      const pair_test_fn want = pick.query == pair_query::none ? nullptr : tests.tests[static_cast<int>(pick.query)];
      EXPECT_EQ(call.test, want) << "kinds " << first << ", " << second;
      if (want != nullptr) {
        EXPECT_EQ(call.swapped, pick.swapped) << "kinds " << first << ", " << second;
      }
    }
  }
}

TEST(PairDispatch, MeshGoesSecondSphereBeforePlaneAndCapsuleBoxFirst) {
  // Every selected query gets the kinds in the order its name gives them.
  const std::map<pair_query, std::pair<uint32_t, uint32_t>> order = {
      {pair_query::sphere_mesh, {geom_kind_sphere, geom_kind_mesh}},
      {pair_query::rcwheel_mesh, {geom_kind_rcwheel, geom_kind_mesh}},
      {pair_query::ray_mesh, {geom_kind_ray, geom_kind_mesh}},
      {pair_query::lss_mesh, {geom_kind_lss, geom_kind_mesh}},
      {pair_query::box_mesh, {geom_kind_box, geom_kind_mesh}},
      {pair_query::mesh_mesh, {geom_kind_mesh, geom_kind_mesh}},
      {pair_query::sphere_plane, {geom_kind_sphere, geom_kind_plane}},
      {pair_query::sphere_sphere, {geom_kind_sphere, geom_kind_sphere}},
      {pair_query::sphere_lss, {geom_kind_sphere, geom_kind_lss}},
      {pair_query::box_sphere, {geom_kind_box, geom_kind_sphere}},
      {pair_query::box_plane, {geom_kind_box, geom_kind_plane}},
      {pair_query::box_box, {geom_kind_box, geom_kind_box}},
  };
  for (const DispatchCase& c : kDispatch) {
    const uint32_t a = c.swapped ? c.second : c.first;
    const uint32_t b = c.swapped ? c.first : c.second;
    EXPECT_EQ(order.at(c.query), std::make_pair(a, b)) << "kinds " << c.first << ", " << c.second;
  }
}

// Stand-in queries that record what they were called with.
struct Call {
  pair_query query;
  i_geom* a;
  i_geom* b;
};
std::vector<Call> g_calls;
bool g_answer = true;

template <pair_query Q>
bool Record(c_collision_queries&, i_geom* a, i_geom* b) {
  g_calls.push_back({Q, a, b});
  return g_answer;
}

c_pair_tests RecordingTests() {
  c_pair_tests t;
  t.tests[static_cast<int>(pair_query::sphere_mesh)] = &Record<pair_query::sphere_mesh>;
  t.tests[static_cast<int>(pair_query::sphere_plane)] = &Record<pair_query::sphere_plane>;
  t.tests[static_cast<int>(pair_query::sphere_lss)] = &Record<pair_query::sphere_lss>;
  t.tests[static_cast<int>(pair_query::box_sphere)] = &Record<pair_query::box_sphere>;
  t.tests[static_cast<int>(pair_query::box_plane)] = &Record<pair_query::box_plane>;
  t.tests[static_cast<int>(pair_query::box_box)] = &Record<pair_query::box_box>;
  t.tests[static_cast<int>(pair_query::sphere_sphere)] = &Record<pair_query::sphere_sphere>;
  return t;
}

// A mesh kind for dispatch only; the triangle mesh comes later.
struct FakeMesh : c_geom_sphere {
  FakeMesh() : c_geom_sphere(1) { type = geom_kind_mesh; }
};

class CollideGeoms : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_answer = true;
  }
  c_pair_tests tests = RecordingTests();
  c_geom_handler handler;
  c_collision_queries& queries = handler.queries();
  c_geom_box box{{1, 1, 1}};
  c_geom_sphere sphere{1};
  c_geom_plane plane{{0, 1, 0}, 0};
  c_geom_lss capsule{1, 0.5f};
  c_geom_ray ray{{0, 0, 0}, {0, -1, 0}, 1};
  FakeMesh mesh;
};

TEST_F(CollideGeoms, BoxAndSphereInEitherOrderRunBoxFirst) {
  EXPECT_TRUE(collide_geoms(queries, &box, &sphere, tests));
  EXPECT_TRUE(collide_geoms(queries, &sphere, &box, tests));
  ASSERT_EQ(g_calls.size(), 2u);
  for (const Call& call : g_calls) {
    EXPECT_EQ(call.query, pair_query::box_sphere);
    EXPECT_EQ(call.a, &box);
    EXPECT_EQ(call.b, &sphere);
  }
  g_answer = false;
  EXPECT_FALSE(collide_geoms(queries, &sphere, &box, tests)) << "the answer is the query's contact status";
}

TEST_F(CollideGeoms, SwappedPairsReachTheQueryInItsOrder) {
  collide_geoms(queries, &plane, &sphere, tests);
  collide_geoms(queries, &capsule, &sphere, tests);
  collide_geoms(queries, &mesh, &sphere, tests);
  collide_geoms(queries, &plane, &box, tests);
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].a, &sphere);
  EXPECT_EQ(g_calls[0].b, &plane);
  EXPECT_EQ(g_calls[1].a, &sphere);
  EXPECT_EQ(g_calls[1].b, &capsule);
  EXPECT_EQ(g_calls[2].a, &sphere);
  EXPECT_EQ(g_calls[2].b, &mesh);
  EXPECT_EQ(g_calls[3].a, &box);
  EXPECT_EQ(g_calls[3].b, &plane);
}

TEST_F(CollideGeoms, PairsWithoutQueryAnswerFalseWithoutTest) {
  c_geom_lss capsule2{1, 0.5f};
  c_geom_plane plane2{{0, 1, 0}, 1};
  EXPECT_FALSE(collide_geoms(queries, &capsule, &plane, tests));
  EXPECT_FALSE(collide_geoms(queries, &capsule, &capsule2, tests));
  EXPECT_FALSE(collide_geoms(queries, &ray, &sphere, tests)) << "ray-sphere serves ray casts only";
  EXPECT_FALSE(collide_geoms(queries, &plane, &plane2, tests));
  EXPECT_FALSE(collide_geoms(queries, &plane, &mesh, tests));
  EXPECT_FALSE(collide_geoms(queries, nullptr, &sphere, tests));
  EXPECT_FALSE(collide_geoms(queries, &sphere, nullptr, tests));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(CollideGeoms, ReportFlagDoesNotChangeTheKind) {
  sphere.type |= kGeomReportFlag;
  EXPECT_TRUE(collide_geoms(queries, &sphere, &box, tests));
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].query, pair_query::box_sphere);
}

TEST_F(CollideGeoms, QueryNotYetBuiltAnswersFalse) {
  EXPECT_FALSE(collide_geoms(queries, &ray, &mesh, tests));
  EXPECT_FALSE(collide_geoms(queries, &box, &sphere, c_pair_tests{}));
  EXPECT_TRUE(g_calls.empty());
}

struct TangentCase {
  VECTOR3 n;
  VECTOR3 helper_axis;  // the axis of n's smallest component, ties x before y before z
};

TEST(TangentBasis, SmallestComponentPicksTheAxisWithTiesInOrder) {
  const float r2 = std::sqrt(0.5f);
  const float r3 = std::sqrt(1.0f / 3.0f);
  const TangentCase cases[] = {
      {{0, 0, 1}, {1, 0, 0}},     // x and y tie at 0: x
      {{0, 1, 0}, {1, 0, 0}},     // x and z tie: x
      {{1, 0, 0}, {0, 1, 0}},     // y and z tie: y
      {{r3, r3, r3}, {1, 0, 0}},  // all tie: x
      {{r2, r2, 0}, {0, 0, 1}},   // z smallest
      {{r2, 0, r2}, {0, 1, 0}},   // y smallest
      {{0, r2, r2}, {1, 0, 0}},   // x smallest
      {{-r2, r2, 0}, {0, 0, 1}},  // signs do not matter
      {{0.8f, 0.0f, -0.6f}, {0, 1, 0}},
  };
  for (const TangentCase& c : cases) {
    VECTOR3 t1, t2;
    compute_tangent_basis(c.n, t1, t2);
    const VECTOR3 want_t2 = normalize(cross(c.n, c.helper_axis));
    EXPECT_TRUE(Near(t2, want_t2)) << "t2 for n = (" << c.n.x << ", " << c.n.y << ", " << c.n.z << ")";
    EXPECT_TRUE(Near(t1, cross(want_t2, c.n))) << "t1 for n = (" << c.n.x << ", " << c.n.y << ", " << c.n.z << ")";
    // An orthonormal right-handed frame (t1, t2, n).
    EXPECT_NEAR(dot(t1, t2), 0, 1e-6f);
    EXPECT_NEAR(dot(t1, c.n), 0, 1e-6f);
    EXPECT_NEAR(length(t1), 1, 1e-6f);
    EXPECT_TRUE(Near(cross(t1, t2), c.n));
  }
}

TEST(TangentBasis, UpNormalGivesTheUsualFrame) {
  VECTOR3 t1, t2;
  compute_tangent_basis({0, 0, 1}, t1, t2);
  EXPECT_TRUE(Near(t1, {1, 0, 0}));
  EXPECT_TRUE(Near(t2, {0, 1, 0}));
}

}  // namespace

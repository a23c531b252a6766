// The sphere-mesh query: the sphere-triangle test, the contacts it makes on
// single triangles and pairs of triangles, how touches merge, and which
// touches a still surface keeps.
#include "phy/sphere_mesh_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "phy/collide.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/queries.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::Near;
using phy_test::SameBits;

// The triangle (0,0,0), (0,0,2), (2,0,0): front side up.
constexpr float kTriangle[9] = {0, 0, 0, 0, 0, 2, 2, 0, 0};

struct TriangleCase {
  VECTOR3 centre;
  bool touches;
  int region;
  float s, t;  // along (p1 - p0) = +z and (p2 - p0) = +x
  float depth;
};

TEST(SphereTriangleContact, RegionsPointsAndDepths) {
  const TriangleCase cases[] = {
      {{0.5f, 0.5f, 0.5f}, true, 0, 0.25f, 0.25f, 0.5f},                       // over the inside
      {{-0.5f, 0.5f, 1}, true, 5, 0.5f, 0, 1 - std::sqrt(0.5f)},               // beside the p0-p1 edge
      {{1, 0.5f, -0.5f}, true, 3, 0, 0.5f, 1 - std::sqrt(0.5f)},               // beside the p0-p2 edge
      {{-0.3f, 0, -0.4f}, true, 4, 0, 0, 0.5f},                                // beyond the corner p0: 0.3, 0.4, 0.5
      {{1.5f, 0.5f, 1.5f}, true, 1, 0.5f, 0.5f, 1 - std::sqrt(0.25f + 0.5f)},  // beyond the long edge
      {{0.5f, 1, 0.5f}, true, 0, 0.25f, 0.25f, 0},                             // exactly touching: depth 0 counts
      {{0.5f, 1.01f, 0.5f}, false, 0, 0.25f, 0.25f, 0},                        // just out of reach
      {{0.5f, -0.2f, 0.5f}, false, -1, 0, 0, 0},                               // behind the front side
  };
  for (const TriangleCase& k : cases) {
    const float sphere[4] = {k.centre.x, k.centre.y, k.centre.z, 1};
    float depth = -1, s = -1, t = -1;
    int32_t region = 99;
    const bool touches = sphere_triangle_contact(sphere, kTriangle, depth, s, t, region);
    const std::string at =
        std::to_string(k.centre.x) + ", " + std::to_string(k.centre.y) + ", " + std::to_string(k.centre.z);
    EXPECT_EQ(touches, k.touches) << at;
    EXPECT_EQ(region, k.region) << at;
    if (k.region < 0) {
      EXPECT_EQ(depth, -1) << "left unwritten behind the triangle";
      continue;
    }
    EXPECT_NEAR(s, k.s, 1e-6f) << at;
    EXPECT_NEAR(t, k.t, 1e-6f) << at;
    EXPECT_NEAR(depth, k.depth, 1e-6f) << at;
  }
}

TEST(SphereTriangleContact, SliverTriangleDividesByNothing) {
  const float sliver[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};  // no area
  const float sphere[4] = {1, 0.5f, 0, 1};
  float depth = 0, s = 0, t = 0;
  int32_t region = 0;
  sphere_triangle_contact(sphere, sliver, depth, s, t, region);
  EXPECT_TRUE(std::isfinite(s) && std::isfinite(t) && std::isfinite(depth));
}

class SphereMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_auto_sleep(0);
    ground = world.create_body();
    ball = world.create_dynamic_body();
    phy_test::MakeBall(ball);
    handler.set_surface_pair(0, 1, {1, 0.3f, 1.0f, 0.4f});
    sphere = handler.create_sphere(1, 2, 0);
    sphere->set_body(ball);
  }
  c_geom_mesh* add_mesh(c_mesh* mesh, c_body* body) {
    mesh->build();
    c_geom_mesh* geom = handler.create_mesh(zqv::util::smartPtr<c_mesh>(mesh), 1, 1);
    geom->set_body(body);
    return geom;
  }
  // Two triangles over the square x, z in [0, 2]; the diagonal from
  // (2, 0, 0) to (0, 0, 2) is shared.
  c_mesh* square() {
    auto* mesh = new c_mesh();
    const VECTOR3 v[4] = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {2, 0, 2}};
    const uint32_t tri[6] = {0, 1, 2, 3, 2, 1};
    mesh->set_vertices(v, 4, sizeof(VECTOR3));
    mesh->set_triangles(tri, 2, 12);
    return mesh;
  }
  void place_ball(const VECTOR3& p, const VECTOR3& v) {
    ball->position = p;
    ball->linear_velocity = v;
    ball->moved();
    world.begin_step();
  }

  c_dynamic_system world;
  c_geom_handler handler;
  c_body* ground = nullptr;
  c_body* ball = nullptr;
  c_geom_sphere* sphere = nullptr;
};

TEST_F(SphereMesh, RestingOnOneTriangleGivesOneInteriorContact) {
  auto* mesh = new c_mesh();
  mesh->make_triangle({-3, 0, -3}, {-3, 0, 6}, {6, 0, -3});
  c_geom_mesh* geom = add_mesh(mesh, ground);
  for (const VECTOR3 v : {VECTOR3{0, 0, 0}, VECTOR3{1, -3, 0}}) {
    place_ball({0.2f, 0.9f, 0.1f}, v);
    c_sphere_mesh_query& q = handler.queries().sphere_mesh;
    EXPECT_TRUE(q.collide(sphere, geom, true));
    EXPECT_TRUE(q.get_contact_status());
    ASSERT_EQ(world.get_num_contacts(), 1);
    const c_contact& c = world.get_contact(0);
    EXPECT_EQ(c.interior_flag, 0);
    EXPECT_TRUE(Near(c.normal, {0, -1, 0}));
    EXPECT_NEAR(c.depth, 0.1f, 1e-5f);
    EXPECT_TRUE(Near(c.offset1, {0, -0.9f, 0}));
    EXPECT_TRUE(Near(c.offset2, {0.2f, 0, 0.1f}));
    EXPECT_FLOAT_EQ(c.friction, 0.3f);
    EXPECT_FLOAT_EQ(c.restitution, 0.4f);
    EXPECT_EQ(c.face_vertices[2], 2);
  }
}

TEST_F(SphereMesh, TurnedMeshTurnsTheNormal) {
  auto* mesh = new c_mesh();
  mesh->make_triangle({-3, 0, -3}, {-3, 0, 6}, {6, 0, -3});
  c_geom_mesh* geom = add_mesh(mesh, ground);
  geom->set_offset_orientation(phy_test::AxisAngle({0, 0, 1}, 90));  // front side now faces -x
  place_ball({-0.5f, 0.2f, 0.1f}, {0, 0, 0});
  handler.queries().sphere_mesh.collide(sphere, geom, true);
  ASSERT_EQ(world.get_num_contacts(), 1);
  EXPECT_TRUE(Near(world.get_contact(0).normal, {1, 0, 0}));
  EXPECT_TRUE(Near(world.get_contact(0).face_normal, {0, -1, 0})) << "kept in the mesh's frame";
}

TEST_F(SphereMesh, StillSurfaceKeepsOnlyTouchesTheBallMovesTowardOrRestsOn) {
  auto* mesh = new c_mesh();
  // A wall at x = 0 facing +x.
  mesh->make_triangle({0, -5, -5}, {0, 5, -5}, {0, -5, 5});
  c_geom_mesh* wall = add_mesh(mesh, ground);
  struct Case {
    VECTOR3 velocity;
    bool kept;
  };
  const Case cases[] = {
      {{-3, 0, 0}, true},     // into the wall
      {{0, -5, 0}, true},     // along it (rolling down it)
      {{3, 0, 0}, false},     // leaving it
      {{1e-3f, 0, 0}, true},  // resting: too slow to have a direction
      {{2e-3f, 1e-3f, 0}, true},
  };
  for (const Case& k : cases) {
    place_ball({0.95f, 0, 0}, k.velocity);
    handler.queries().sphere_mesh.collide(sphere, wall, true);
    EXPECT_EQ(world.get_num_contacts(), k.kept ? 1 : 0) << k.velocity.x << ", " << k.velocity.y;
  }
  // A dynamic surface keeps every touch.
  c_body* paddle = world.create_dynamic_body();
  auto* mesh2 = new c_mesh();
  mesh2->make_triangle({0, -5, -5}, {0, 5, -5}, {0, -5, 5});
  c_geom_mesh* moving = add_mesh(mesh2, paddle);
  place_ball({0.95f, 0, 0}, {3, 0, 0});
  handler.queries().sphere_mesh.collide(sphere, moving, true);
  EXPECT_EQ(world.get_num_contacts(), 1);
}

TEST_F(SphereMesh, EdgeTouchesOfNeighboursFoldIntoOne) {
  // A roof: two triangles meeting at the ridge x = 0, y = 0. Their corner
  // lists share the ridge's two vertices only in one of the three pairs a
  // six-pair test compares.
  auto* mesh = new c_mesh();
  const VECTOR3 v[4] = {{0, 0, -2}, {0, 0, 2}, {-2, -1, 0}, {2, -1, 0}};
  const uint32_t tri[6] = {1, 0, 2, 0, 1, 3};
  mesh->set_vertices(v, 4, sizeof(VECTOR3));
  mesh->set_triangles(tri, 2, 12);
  c_geom_mesh* geom = add_mesh(mesh, ground);
  place_ball({0, 0.8f, 0}, {0, -1, 0});
  c_sphere_mesh_query& q = handler.queries().sphere_mesh;
  q.collide(sphere, geom, true);
  ASSERT_EQ(world.get_num_contacts(), 1);
  const c_contact& c = world.get_contact(0);
  EXPECT_EQ(c.interior_flag, 1);
  EXPECT_NEAR(c.depth, 0.2f, 1e-5f);
  EXPECT_TRUE(Near(c.normal, {0, -1, 0})) << "the two leaning normals summed and normalised";
  EXPECT_TRUE(Near(c.offset2, {0, 0, 0}));
  EXPECT_NEAR(dot(c.tangent1, c.normal), 0, 1e-6f);

  // Asked again, the query hands the same contacts over once more and
  // answers the number of touched triangles.
  world.begin_step();
  EXPECT_EQ(q.get_num_contacts(), 2);
  EXPECT_EQ(world.get_num_contacts(), 1);
}

TEST_F(SphereMesh, ProbeWithoutBodyHearsOfHitsAndMakesNoContacts) {
  c_geom_mesh* geom = add_mesh(square(), ground);
  c_geom_sphere* probe = handler.create_sphere(1, 2, 0);
  probe->set_offset_position({0.5f, 0.5f, 0.5f});
  c_sphere_mesh_query& q = handler.queries().sphere_mesh;
  EXPECT_TRUE(q.collide(probe, geom, true));
  EXPECT_TRUE(q.get_contact_status());
  EXPECT_EQ(q.get_num_contacts(), 2) << "both triangles are touched";
  EXPECT_EQ(world.get_num_contacts(), 0);
  probe->set_offset_position({0.5f, 3, 0.5f});
  q.collide(probe, geom, true);
  EXPECT_FALSE(q.get_contact_status());
}

TEST_F(SphereMesh, MeshWithoutDataDoesNotRun) {
  c_geom_mesh* empty = handler.create_mesh(zqv::util::smartPtr<c_mesh>(), 1, 1);
  empty->set_body(ground);
  EXPECT_FALSE(handler.queries().sphere_mesh.collide(sphere, empty, true));
  EXPECT_FALSE(collide_geoms(handler.queries(), sphere, empty));
  EXPECT_FALSE(collide_geoms(handler.queries(), empty, sphere));
}

TEST_F(SphereMesh, DispatchRunsItForBothOrders) {
  c_geom_mesh* geom = add_mesh(square(), ground);
  place_ball({0.5f, 0.9f, 0.5f}, {0, 0, 0});
  EXPECT_TRUE(collide_geoms(handler.queries(), geom, sphere));
  EXPECT_EQ(handler.queries().sphere_mesh.geom1, sphere);
  EXPECT_EQ(world.get_num_contacts(), 1);
}

// --- merging, on records made by hand ---

c_contact Touch(int a, int b, int c, bool interior, VECTOR3 at, float depth, VECTOR3 normal = {0, -1, 0}) {
  c_contact k;
  k.face_vertices[0] = a;
  k.face_vertices[1] = b;
  k.face_vertices[2] = c;
  k.interior_flag = interior ? 0 : 1;
  k.offset1 = at;
  k.offset2 = at;
  k.depth = depth;
  k.normal = normal;
  k.face_normal = {0, -1, 0};
  return k;
}

TEST(MergeMeshContact, NeighboursAreFoundWhateverTheCornerOrder) {
  // Triangles (1, 2, 3) and (9, 3, 2) share the edge 2-3. Their shared
  // corners meet only in pairs a six-pair test leaves out, in one order.
  const c_contact first = Touch(1, 2, 3, false, {0, 0, 0}, 0.3f, {0.2f, -1, 0});
  const c_contact second = Touch(9, 3, 2, false, {0.4f, 0, 0}, 0.1f, {-0.2f, -1, 0});
  for (const bool swap : {false, true}) {
    std::vector<c_contact> records;
    merge_mesh_contact(records, swap ? second : first);
    merge_mesh_contact(records, swap ? first : second);
    ASSERT_EQ(records.size(), 1u) << (swap ? "second first" : "first first");
    EXPECT_TRUE(Near(records[0].offset1, {0.2f, 0, 0}));
    EXPECT_FLOAT_EQ(records[0].depth, 0.1f);
    EXPECT_TRUE(Near(records[0].normal, {0, -2, 0})) << "summed; normalised when handed over";
  }
}

TEST(MergeMeshContact, InteriorTouchWinsOverANearbyEdgeTouchInEitherOrder) {
  // Corner neighbours (one shared vertex), 0.3 apart.
  const c_contact interior = Touch(1, 2, 3, true, {0, 0, 0}, 0.05f);
  const c_contact edge = Touch(3, 7, 8, false, {0.3f, 0, 0}, 0.02f, {0.1f, -1, 0});
  for (const bool swap : {false, true}) {
    std::vector<c_contact> records;
    merge_mesh_contact(records, swap ? edge : interior);
    merge_mesh_contact(records, swap ? interior : edge);
    ASSERT_EQ(records.size(), 1u) << (swap ? "edge first" : "interior first");
    EXPECT_EQ(records[0].interior_flag, 0);
    EXPECT_TRUE(Near(records[0].normal, {0, -1, 0}));
  }
}

TEST(MergeMeshContact, InteriorNeighboursBothStayAndDistantTouchesAreKept) {
  std::vector<c_contact> records;
  merge_mesh_contact(records, Touch(1, 2, 3, true, {0, 0, 0}, 0.01f));
  merge_mesh_contact(records, Touch(3, 2, 4, true, {0.05f, 0, 0}, 0.01f));
  merge_mesh_contact(records, Touch(20, 21, 22, false, {3, 0, 0}, 0.01f));
  EXPECT_EQ(records.size(), 3u);
}

TEST(MergeMeshContact, EdgeTouchBesideAnInteriorOneIsDroppedAndInteriorReplacesAnEdge) {
  std::vector<c_contact> records;
  merge_mesh_contact(records, Touch(1, 2, 3, false, {0, 0, 0}, 0.2f));
  merge_mesh_contact(records, Touch(2, 3, 4, true, {0.05f, 0, 0}, 0.1f));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].interior_flag, 0);
  EXPECT_FLOAT_EQ(records[0].depth, 0.1f);
  EXPECT_EQ(records[0].face_vertices[2], 4);
  merge_mesh_contact(records, Touch(3, 4, 5, false, {0.1f, 0, 0}, 0.3f));
  EXPECT_EQ(records.size(), 1u);
}

TEST_F(SphereMesh, EdgeNormalLeansByRestitution) {
  auto* mesh = new c_mesh();
  mesh->make_triangle({0, 0, 0}, {0, 0, 2}, {2, 0, 0});
  c_geom_mesh* geom = add_mesh(mesh, ground);
  struct Case {
    float restitution;
    VECTOR3 normal;
  };
  const float r = std::sqrt(0.5f);
  const Case cases[] = {{1.0f, {0, -1, 0}}, {0.0f, {r, -r, 0}}};
  for (const Case& k : cases) {
    handler.set_surface_pair(0, 1, {1, 0.3f, 1.0f, k.restitution});
    // Beside the edge p0-p1 (x = 0), 0.5 out and 0.5 up.
    place_ball({-0.5f, 0.5f, 1}, {0, -1, 0});
    handler.queries().sphere_mesh.collide(sphere, geom, true);
    ASSERT_EQ(world.get_num_contacts(), 1);
    EXPECT_EQ(world.get_contact(0).interior_flag, 1);
    EXPECT_TRUE(Near(world.get_contact(0).normal, k.normal)) << "restitution " << k.restitution;
  }
}

// --- the fast path against the reference path ---

// The contacts the query makes for the ball where it is, added to the world
// and taken back, on the handler's fast path and then on its reference path.
struct c_both_paths {
  std::vector<c_contact> fast, reference;
};

template <class Make>
c_both_paths BothPaths(c_dynamic_system& world, c_geom_handler& handler, Make make) {
  c_both_paths out;
  for (std::vector<c_contact>* got : {&out.fast, &out.reference}) {
    handler.set_fast_path(got == &out.fast);
    const size_t before = world.contacts.size();
    make();
    got->assign(world.contacts.begin() + static_cast<std::ptrdiff_t>(before), world.contacts.end());
    world.contacts.resize(before);
  }
  handler.set_fast_path(kFastPathBuilt);
  return out;
}

// Bumpy grids with shuffled corner orders, flipped and degenerate
// triangles, strided arrays, turned and moved placements, still and moving
// mesh bodies, balls of many sizes and speeds: every contact the fast path
// makes must equal the reference path's, bit for bit and in order.
TEST_F(SphereMesh, FastPathMakesTheReferenceContactsBitForBit) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  std::mt19937 rng(20261214);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto chance = [&](float p) { return uniform(0, 1) < p; };

  // The arrays the strided meshes read in place; kept alive here.
  std::vector<std::vector<float>> vertex_arrays;
  std::vector<std::vector<uint32_t>> triangle_arrays;

  int compared = 0, edge_contacts = 0, skipped_by_motion = 0;
  for (int scene = 0; scene < 40; ++scene) {
    const int columns = 2 + static_cast<int>(rng() % 8), rows = 2 + static_cast<int>(rng() % 8);
    const float cell = uniform(0.2f, 1.2f), bump = uniform(0, 0.6f);
    const uint32_t vstride = chance(0.5f) ? 3 : 4, tstride = chance(0.5f) ? 3 : 5;  // in elements
    std::vector<float>& verts = vertex_arrays.emplace_back();
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        const float v[4] = {c * cell, uniform(0, bump), r * cell, -7.0f};
        verts.insert(verts.end(), v, v + vstride);
      }
    }
    std::vector<uint32_t>& tris = triangle_arrays.emplace_back();
    uint32_t triangle_count = 0;
    auto add_triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
      uint32_t k[3] = {a, b, c};
      if (chance(0.1f)) std::swap(k[1], k[2]);  // facing down
      std::rotate(k, k + rng() % 3, k + 3);     // same triangle, another first corner
      const uint32_t row[5] = {k[0], k[1], k[2], 99, 99};
      tris.insert(tris.end(), row, row + tstride);
      ++triangle_count;
    };
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const uint32_t i = r * (columns + 1) + c, j = i + columns + 1;
        add_triangle(i, j, i + 1);
        add_triangle(i + 1, j, j + 1);
        if (chance(0.05f)) add_triangle(i, i, j);  // degenerate
      }
    }
    auto* mesh = new c_mesh();
    mesh->set_vertex_source(verts.data(), static_cast<uint32_t>(verts.size() / vstride), vstride * 4);
    mesh->set_triangle_source(tris.data(), triangle_count, tstride * 4);

    c_body* body = chance(0.3f) ? world.create_dynamic_body() : ground;
    c_geom_mesh* geom = add_mesh(mesh, body);
    geom->set_offset_position({uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)});
    geom->set_offset_orientation(
        phy_test::AxisAngle({uniform(-1, 1), uniform(-1, 1), uniform(0.1f, 1)}, uniform(0, 360)));
    handler.set_surface_pair(0, 1, {1, uniform(0, 1), uniform(0.5f, 1.5f), chance(0.2f) ? 1.0f : uniform(0, 1)});
    c_geom_sphere* probe = handler.create_sphere(uniform(0.2f, 1.5f), 2, 0);
    probe->set_body(ball);

    for (int shot = 0; shot < 60; ++shot) {
      const VECTOR3 local{uniform(-0.5f, columns * cell + 0.5f), uniform(-0.5f, bump + 1.2f),
                          uniform(-0.5f, rows * cell + 0.5f)};
      const float speed = chance(0.2f) ? 0.004f : uniform(0, 5);
      const VECTOR3 velocity = scale(normalize(VECTOR3{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)}), speed);
      // Now and then the same shot again after the mesh has turned: the
      // world normals the query keeps for its triangles must follow.
      const int turns = chance(0.3f) ? 1 : 0;
      for (int turn = 0; turn <= turns; ++turn) {
        if (turn > 0) {
          body->orientation = phy_test::AxisAngle({uniform(-1, 1), uniform(-1, 1), uniform(0.1f, 1)}, uniform(0, 360));
          body->moved();
        }
        place_ball(transform_point(geom->get_world_matrix(), local), velocity);
        c_sphere_mesh_query& q = handler.queries().sphere_mesh;
        // A third of the shots make their contacts inside collide, a third
        // through the dispatch's pair test, the others through
        // get_num_contacts.
        const int way = (shot + turn) % 3;
        const bool inside = way != 0;
        std::vector<uint32_t> touched[2];
        bool touching = false;
        const c_both_paths both = BothPaths(world, handler, [&] {
          if (way == 2) {
            sphere_mesh_pair_test(handler.queries(), probe, geom);
          } else {
            q.collide(probe, geom, inside);
          }
          touched[q.fast_path ? 0 : 1] = q.collider->get_touched();
          touching = q.get_contact_status();
          if (touching && !inside) {
            EXPECT_EQ(q.get_num_contacts(), static_cast<int32_t>(q.collider->get_touched().size()));
          }
        });
        SCOPED_TRACE(::testing::Message() << "scene " << scene << " shot " << shot << " turn " << turn);
        ASSERT_EQ(touched[0], touched[1]);
        // The query moves the centre into the mesh's frame itself: the
        // wrapper's own test must touch the same triangles.
        ASSERT_TRUE(q.collider->collide(probe->get_sphere(), *geom->get_mesh(), geom->get_world_matrix()));
        ASSERT_EQ(q.collider->get_touched(), touched[0]);
        if (!touching) continue;
        ASSERT_TRUE(SameBits(both.fast, both.reference, "contact"));
        for (const c_contact& c : both.reference) edge_contacts += c.interior_flag;
        compared += static_cast<int>(both.reference.size());
        skipped_by_motion += both.reference.empty() ? 1 : 0;
      }
    }
    handler.destroy_geom(probe);
  }
  // The scenes reach every path: many contacts, edge ones among them, and
  // touches all left out by the motion test.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(edge_contacts, 100);
  EXPECT_GT(skipped_by_motion, 10);
}

// The query remembers triangles it has read. Two meshes over the same
// triangle indices but different heights, asked in turn, and one of them
// edited in place and built again: every answer must come from the
// corners the mesh has now.
TEST_F(SphereMesh, RememberedTrianglesFollowTheMeshAndItsBuild) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  std::vector<float> low, high;
  std::vector<uint32_t> tris;
  for (int r = 0; r <= 3; ++r) {
    for (int c = 0; c <= 3; ++c) {
      const float x = static_cast<float>(c), z = static_cast<float>(r),
                  bump = 0.1f * static_cast<float>((r * 5 + c * 3) % 4);
      low.insert(low.end(), {x, bump, z});
      high.insert(high.end(), {x, 0.3f - bump, z});
    }
  }
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t c = 0; c < 3; ++c) {
      const uint32_t i = r * 4 + c, j = i + 4;
      tris.insert(tris.end(), {i, j, i + 1, i + 1, j, j + 1});
    }
  }
  c_geom_mesh* geoms[2];
  std::vector<float>* arrays[2] = {&low, &high};
  for (int k = 0; k < 2; ++k) {
    auto* mesh = new c_mesh();
    mesh->set_vertex_source(arrays[k]->data(), 16, 12);
    mesh->set_triangle_source(tris.data(), 18, 12);
    geoms[k] = add_mesh(mesh, ground);
  }

  std::mt19937 rng(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  int compared = 0;
  for (int round = 0; round < 200; ++round) {
    if (round == 100) {
      // Edited in place, then built again as the mesh asks.
      for (size_t i = 1; i < low.size(); i += 3) low[i] = 0.5f - low[i];
      ASSERT_TRUE(geoms[0]->get_mesh()->build());
    }
    c_geom_mesh* geom = geoms[round % 2];
    place_ball({uniform(0.2f, 2.8f), uniform(0.8f, 1.4f), uniform(0.2f, 2.8f)}, {0, -1, 0});
    c_sphere_mesh_query& q = handler.queries().sphere_mesh;
    const c_both_paths both = BothPaths(world, handler, [&] {
      q.collide(sphere, geom, false);
      if (q.get_contact_status()) q.get_num_contacts();
    });
    ASSERT_TRUE(SameBits(both.fast, both.reference, "contact")) << "round " << round;
    compared += static_cast<int>(both.reference.size());
  }
  EXPECT_GT(compared, 100);
}

}  // namespace

// Mesh against mesh (shallow contacts where a triangle's centroid sits just
// in front of another) and capsule against mesh (detection only, and the
// debug drawer's view of the touched triangles).
#include "phy/mesh_mesh_query.h"

#include <gtest/gtest.h>

#include <vector>

#include "phy/collide.h"
#include "phy/collider.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/queries.h"
#include "phy/simulation_context.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::Near;

util::smartPtr<c_mesh> OneTriangle(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
  util::smartPtr<c_mesh> mesh(new c_mesh());
  mesh->make_triangle(a, b, c);
  mesh->build();
  return mesh;
}

TEST(ProbeTriangleContact, FrontSideWithinTheRadius) {
  const VECTOR3 a{0, 0, 0}, b{0, 0, 2}, c{2, 0, 0};  // front side up
  struct Case {
    const char* what;
    VECTOR3 centre;
    bool hit;
    bool interior;
    float depth;
  };
  const Case cases[] = {
      {"over the interior", {0.5f, 0.004f, 0.5f}, true, true, 0.006f},
      {"on the plane", {0.5f, 0, 0.5f}, true, true, 0.01f},
      {"too high", {0.5f, 0.02f, 0.5f}, false, true, 0.02f},
      {"behind", {0.5f, -0.004f, 0.5f}, false, false, 0},
      {"beside an edge: depth from the plane, not the edge", {-0.006f, 0.005f, 0.5f}, true, false, 0.005f},
      {"beyond a corner, too far", {-0.05f, 0.001f, -0.05f}, false, false, 0.05f * 1.41421f},
  };
  for (const Case& k : cases) {
    float depth = 0, s = -1, t = -1;
    bool interior = !k.interior;
    const bool hit = probe_triangle_contact(k.centre, 0.01f, a, b, c, depth, s, t, interior);
    EXPECT_EQ(hit, k.hit) << k.what;
    if (k.centre.y < 0) continue;  // behind: nothing more is said
    EXPECT_EQ(interior, k.interior) << k.what;
    EXPECT_NEAR(depth, k.depth, 1e-4f) << k.what;
  }
}

class MeshMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_auto_sleep(0);
    handler.set_surface_pair(1, 2, {1, 0.25f, 0.5f, 0.7f});
    // Mesh 1: a large triangle facing up, on a still body.
    lower = handler.create_mesh(OneTriangle({-2, 0, -2}, {-2, 0, 2}, {2, 0, -2}), 0, 1);
    lower->set_body(world.create_body());
  }
  // Mesh 2: an upright triangle in the plane z = -0.5 reaching from 0.1
  // under mesh 1's plane to top, its centroid over mesh 1's interior.
  c_geom_mesh* upright(float top, bool with_body = true) {
    c_geom_mesh* g =
        handler.create_mesh(OneTriangle({-0.8f, -0.1f, -0.5f}, {-0.2f, -0.1f, -0.5f}, {-0.5f, top, -0.5f}), 0, 2);
    if (with_body) g->set_body(world.create_dynamic_body());
    return g;
  }

  c_dynamic_system world;
  c_geom_handler handler;
  c_geom_mesh* lower = nullptr;
};

TEST_F(MeshMesh, CentroidJustInFrontMakesOneShallowContact) {
  c_geom_mesh* upper = upright(0.215f);  // centroid 0.005 in front
  c_collision_queries& queries = handler.queries();
  EXPECT_TRUE(collide_geoms(queries, lower, upper));
  EXPECT_EQ(queries.mesh_mesh.collider, handler.default_mesh_mesh);
  ASSERT_EQ(world.get_num_contacts(), 1);
  const c_contact& c = world.get_contact(0);
  EXPECT_EQ(c.geom1, lower);
  EXPECT_EQ(c.geom2, upper);
  EXPECT_NEAR(c.depth, 0.005f, 1e-5f);
  EXPECT_TRUE(Near(c.normal, {0, 1, 0})) << "mesh 1's front normal, toward mesh 2";
  EXPECT_TRUE(Near(c.offset1, {-0.5f, 0, -0.5f})) << "the point of mesh 1's triangle under the centroid";
  EXPECT_EQ(c.friction_rows, 6);
  EXPECT_FLOAT_EQ(c.anisotropy, 1.0f);
  EXPECT_FLOAT_EQ(c.friction, 0.25f);
  EXPECT_FLOAT_EQ(c.restitution, 0.7f);
  EXPECT_NEAR(dot(c.tangent1, c.normal), 0, 1e-6f);
}

TEST_F(MeshMesh, ListedPairsWithoutAContact) {
  c_mesh_mesh_query& q = handler.queries().mesh_mesh;
  for (const float top : {0.26f /* centroid 0.02 away */, 0.185f /* centroid behind */}) {
    c_geom_mesh* upper = upright(top);
    EXPECT_TRUE(q.collide(lower, upper, true));
    EXPECT_TRUE(q.get_contact_status()) << "the triangles cross";
    EXPECT_EQ(q.collider->get_num_pairs(), 1u);
    EXPECT_EQ(world.get_num_contacts(), 0) << "top " << top;
  }
}

TEST_F(MeshMesh, TreesOverlappingWithoutATrianglePair) {
  // Inside mesh 1's box, but past its hypotenuse.
  c_geom_mesh* upper = handler.create_mesh(OneTriangle({1, -0.1f, 1}, {1.5f, -0.1f, 1}, {1.2f, 0.3f, 1}), 0, 2);
  upper->set_body(world.create_dynamic_body());
  c_mesh_mesh_query& q = handler.queries().mesh_mesh;
  EXPECT_TRUE(q.collide(lower, upper, true)) << "the test ran";
  EXPECT_TRUE(q.is_collided());
  EXPECT_FALSE(q.get_contact_status());
  EXPECT_EQ(world.get_num_contacts(), 0);
}

TEST_F(MeshMesh, BodiesAndMissingMeshData) {
  c_mesh_mesh_query& q = handler.queries().mesh_mesh;
  // Mesh 2 without a body: its offset is from the origin.
  c_geom_mesh* loose = upright(0.215f, false);
  q.collide(lower, loose, true);
  ASSERT_EQ(world.get_num_contacts(), 1);
  EXPECT_TRUE(Near(world.get_contact(0).offset2, {-0.5f, 0, -0.5f}));
  // Mesh 1 without a body: no record.
  world.begin_step();
  c_geom_mesh* first = handler.create_mesh(OneTriangle({-2, 0, -2}, {-2, 0, 2}, {2, 0, -2}), 0, 1);
  EXPECT_TRUE(q.collide(first, upright(0.215f), true));
  EXPECT_EQ(q.get_num_contacts(), 0);
  EXPECT_EQ(world.get_num_contacts(), 0);
  // No mesh data: false, and the last test's pair stays.
  c_geom_mesh* empty = handler.create_mesh(util::smartPtr<c_mesh>(), 0, 2);
  EXPECT_FALSE(q.collide(lower, empty, true));
  EXPECT_EQ(q.geom1, first);
}

// --- capsule against mesh ---

class c_recording_drawer : public i_debug_drawer {
 public:
  void draw_triangle(const float corners[9]) override { triangles.emplace_back(corners, corners + 9); }
  std::vector<std::vector<float>> triangles;
};

class c_pair_listener : public i_detector_callback {
 public:
  void on_collide(i_geom* first, i_geom* second) override { heard.push_back({first, second}); }
  std::vector<std::pair<i_geom*, i_geom*>> heard;
};

TEST(LssMesh, DetectsWithoutContactsAndShowsTheDrawerItsTriangles) {
  c_simulation_context ctx;
  c_dynamic_system* world = ctx.create_world();
  c_geom_handler* handler = ctx.create_geom_handler();
  EXPECT_EQ(handler->context, &ctx);
  util::smartPtr<c_mesh> grid(new c_mesh());
  grid->make_grid(4, 4, 4, 4, {0, 0, 0});
  ASSERT_TRUE(grid->build());
  c_geom_mesh* field = handler->create_mesh(grid, 1, 0);
  c_body* ground = world->create_body();
  ground->position = {0, 1, 0};
  ground->moved();
  field->set_body(ground);
  field->collide_mask = 2;
  // A capsule lying across the field, sunk a little: on its own body.
  c_geom_lss* capsule = handler->create_lss(1.5f, 0.3f, 2, 0);
  capsule->collide_mask = 1;
  capsule->type |= kGeomReportFlag;
  c_body* body = world->create_dynamic_body();
  body->position = {0.2f, 1.2f, 0.1f};
  body->orientation = phy_test::AxisAngle({0, 0, 1}, 90);
  body->moved();
  capsule->set_body(body);

  c_lss_mesh_query& q = handler->queries().lss_mesh;
  EXPECT_TRUE(q.collide(capsule, field, true));
  EXPECT_TRUE(q.get_contact_status());
  EXPECT_EQ(q.get_num_contacts(), 0);
  EXPECT_EQ(world->get_num_contacts(), 0) << "detection only";
  const size_t touched = q.collider->get_touched().size();
  EXPECT_GT(touched, 0u);

  // The drawer sees every touched triangle, in the world, once installed.
  util::smartPtr<c_recording_drawer> drawer(new c_recording_drawer());
  q.collide(capsule, field, true);
  EXPECT_TRUE(drawer->triangles.empty());
  ctx.set_debug_drawer(drawer);
  q.collide(capsule, field, true);
  ASSERT_EQ(drawer->triangles.size(), touched);
  for (const auto& t : drawer->triangles) {
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t[3 * k + 1], 1.0f) << "the grid raised by its body";
  }
  // A capsule apart draws nothing.
  body->position = {0, 3, 0};
  body->moved();
  drawer->triangles.clear();
  EXPECT_TRUE(q.collide(capsule, field, true));
  EXPECT_FALSE(q.get_contact_status());
  EXPECT_TRUE(drawer->triangles.empty());
  body->position = {0.2f, 1.2f, 0.1f};
  body->moved();

  // Through the handler's pass: the detector callback hears the pair.
  util::smartPtr<c_pair_listener> listener(new c_pair_listener());
  handler->detector_callback = listener;
  handler->update_geoms();
  handler->collide();
  ASSERT_EQ(listener->heard.size(), 1u);
  const auto& heard = listener->heard[0];
  EXPECT_TRUE((heard.first == capsule && heard.second == field) || (heard.first == field && heard.second == capsule));
  EXPECT_EQ(world->get_num_contacts(), 0);
  EXPECT_EQ(drawer->triangles.size(), touched);

  // Removed from its context, a handler kept elsewhere forgets it.
  util::smartPtr<c_geom_handler> kept(handler);
  ctx.remove_geom_handler(handler);
  EXPECT_EQ(kept->context, nullptr);
}

}  // namespace

#include "phy/ray_query.h"

#include <gtest/gtest.h>

#include <vector>

#include "phy/collider.h"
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
using zqv::util::smartPtr;

// Triangle 0 at y = 0 with its front up; 1 and 2 the same triangle stacked
// at y = -1 and y = -2; 3 a sliver that is a segment (no ray hits it).
smartPtr<c_mesh> StackedTriangles() {
  const float verts[] = {0, 0,  0, 0, 0,  1, 1, 0,  0, 0, -1, 0, 0, -1, 1, 1, -1, 0,
                         0, -2, 0, 0, -2, 1, 1, -2, 0, 5, 0,  5, 6, 0,  5, 7, 0,  5};
  const uint32_t tris[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  smartPtr<c_mesh> mesh = new c_mesh();
  mesh->set_vertices(verts, 12, 12);
  mesh->set_triangles(tris, 4, 12);
  mesh->build();
  return mesh;
}

struct RayCase {
  const char* name;
  VECTOR3 origin, direction;
  float length;
  int32_t face;  // -1: no hit
  float distance, u, v;
};

TEST(RayMeshQuery, Table) {
  c_geom_handler handler;
  c_geom_mesh* mesh = handler.create_mesh(StackedTriangles(), 1, 0);
  mesh->set_offset_position({10, 0, 0});  // the corners come back in the world
  const RayCase cases[] = {
      {"from above", {10.2f, 4, 0.3f}, {0, -1, 0}, 10, 0, 4, 0.3f, 0.2f},
      {"too short", {10.2f, 4, 0.3f}, {0, -1, 0}, 3, -1, 0, 0, 0},
      {"just reaching", {10.2f, 4, 0.3f}, {0, -1, 0}, 4, 0, 4, 0.3f, 0.2f},
      {"back face", {10.2f, -0.5f, 0.3f}, {0, 1, 0}, 10, 0, 0.5f, 0.3f, 0.2f},
      {"nearer of the stacked", {10.2f, -0.5f, 0.3f}, {0, -1, 0}, 10, 1, 0.5f, 0.3f, 0.2f},
      {"stacked from below", {10.2f, -5, 0.3f}, {0, 1, 0}, 10, 2, 3, 0.3f, 0.2f},
      {"on the long edge", {10.5f, 1, 0.5f}, {0, -1, 0}, 10, 0, 1, 0.5f, 0.5f},
      {"on a corner", {10, 1, 0}, {0, -1, 0}, 10, 0, 1, 0, 0},
      {"beside", {11.2f, 4, 0.3f}, {0, -1, 0}, 10, -1, 0, 0, 0},
      {"sliding in the plane", {9, 0, 0.2f}, {1, 0, 0}, 10, -1, 0, 0, 0},
      {"across the sliver", {16, 1, 5}, {0, -1, 0}, 10, -1, 0, 0, 0},
      {"slanted", {10.2f - 3, 4, 0.3f}, {3, -4, 0}, 10, 0, 5, 0.3f, 0.2f},
  };
  c_ray_mesh_query& query = handler.queries().ray_mesh;
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    c_geom_ray* ray = handler.create_ray(c.origin, c.direction, c.length, 1, 0);
    EXPECT_TRUE(query.collide(ray, mesh, true));
    EXPECT_TRUE(query.is_collided());
    VECTOR3 corners[3];
    int32_t indices[3];
    float uv[2];
    if (c.face < 0) {
      EXPECT_FALSE(query.get_contact_status());
      EXPECT_EQ(query.get_num_contacts(), 0);
      EXPECT_EQ(query.get_distance(), -1.0f);
      EXPECT_FALSE(query.get_contact(corners, indices, uv));
    } else {
      EXPECT_TRUE(query.get_contact_status());
      EXPECT_EQ(query.get_num_contacts(), 1);
      EXPECT_NEAR(query.get_distance(), c.distance, 1e-5f);
      ASSERT_TRUE(query.get_contact(corners, indices, uv));
      EXPECT_EQ(indices[0], 3 * c.face);
      EXPECT_EQ(indices[2], 3 * c.face + 2);
      const float y = -static_cast<float>(c.face);
      EXPECT_TRUE(Near(corners[0], {10, y, 0}));
      EXPECT_TRUE(Near(corners[1], {10, y, 1}));
      EXPECT_TRUE(Near(corners[2], {11, y, 0}));
      EXPECT_NEAR(uv[0], c.u, 1e-5f);
      EXPECT_NEAR(uv[1], c.v, 1e-5f);
    }
    EXPECT_EQ(query.geom1, ray);
    EXPECT_EQ(query.geom2, mesh);
    handler.destroy_geom(ray);
  }
}

TEST(RayMeshQuery, WrapperChoiceAndMissingData) {
  c_geom_handler handler;
  c_geom_mesh* mesh = handler.create_mesh(StackedTriangles(), 1, 0);
  c_geom_ray* ray = handler.create_ray({0.2f, 4, 0.3f}, {0, -1, 0}, 10, 1, 0);
  c_ray_mesh_query& query = handler.queries().ray_mesh;

  // The shared wrapper by default.
  ASSERT_TRUE(query.collide(ray, mesh, true));
  EXPECT_EQ(query.collider, handler.default_mesh_ray);
  EXPECT_EQ(handler.default_mesh_ray->settings.max_distance, 10.0f);

  // A dedicated wrapper serves only the partner it is bound to.
  c_collider_mesh_ray own;
  own.partner = mesh;
  ray->collider = &own;
  ASSERT_TRUE(query.collide(ray, mesh, true));
  EXPECT_EQ(query.collider, &own);
  EXPECT_EQ(own.get_faces().size(), 1u);
  own.partner = ray;
  ray->collider = nullptr;
  mesh->collider = &own;
  ASSERT_TRUE(query.collide(ray, mesh, true));
  EXPECT_EQ(query.collider, &own);
  own.partner = nullptr;
  ASSERT_TRUE(query.collide(ray, mesh, true));
  EXPECT_EQ(query.collider, handler.default_mesh_ray);
  mesh->collider = nullptr;

  // A mesh geom without data answers no, even right after a hit by the same
  // shared wrapper.
  ASSERT_TRUE(query.get_contact_status());
  c_geom_mesh* empty = handler.create_mesh(nullptr, 1, 0);
  EXPECT_FALSE(query.collide(ray, empty, true));
  EXPECT_FALSE(query.get_contact_status());
  EXPECT_EQ(query.get_distance(), -1.0f);
  EXPECT_FALSE(collide_geoms(handler.queries(), ray, empty));

  // A mesh whose tree was never built: the test cannot run.
  smartPtr<c_mesh> unbuilt = new c_mesh();
  c_geom_mesh* unbuilt_geom = handler.create_mesh(unbuilt, 1, 0);
  EXPECT_FALSE(query.collide(ray, unbuilt_geom, true));
  EXPECT_FALSE(query.is_collided());
  EXPECT_FALSE(query.get_contact_status());

  // Temporal coherence without first contact is refused by the collider.
  handler.default_mesh_ray->settings.temporal_coherence = true;
  EXPECT_FALSE(query.collide(ray, mesh, true));
  EXPECT_FALSE(handler.default_mesh_ray->settings_valid);
  handler.default_mesh_ray->settings.temporal_coherence = false;
  EXPECT_TRUE(query.collide(ray, mesh, true));

  // An unregistered ray has no shared wrapper to use.
  c_geom_ray loose({0.2f, 4, 0.3f}, {0, -1, 0}, 10);
  EXPECT_FALSE(query.collide(&loose, mesh, true));
  EXPECT_FALSE(query.get_contact_status());
}

TEST(RayMeshQuery, MovingTheMeshBodyBetweenStepsIsSeenAtOnce) {
  c_geom_handler handler;
  c_body body;
  c_geom_mesh* mesh = handler.create_mesh(StackedTriangles(), 1, 0);
  mesh->set_body(&body);
  c_geom_ray* ray = handler.create_ray({0.2f, 4, 0.3f}, {0, -1, 0}, 10, 1, 0);
  c_ray_mesh_query& query = handler.queries().ray_mesh;
  ASSERT_TRUE(query.collide(ray, mesh, true));
  EXPECT_NEAR(query.get_distance(), 4, 1e-5f);
  body.position = {0, 1, 0};
  body.moved();
  ASSERT_TRUE(query.collide(ray, mesh, true));
  EXPECT_NEAR(query.get_distance(), 3, 1e-5f);
  mesh->set_body(nullptr);
}

struct SphereCase {
  const char* name;
  VECTOR3 origin, direction, centre;
  float radius;
  bool hit;
  float distance;
};

TEST(RaySphereQuery, Table) {
  const SphereCase cases[] = {
      {"ahead", {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, 1, true, 4},
      {"tangent", {0, 1, 0}, {1, 0, 0}, {5, 0, 0}, 1, true, 5},
      {"from inside", {5, 0, 0}, {1, 0, 0}, {5, 0, 0}, 2, true, -2},
      {"behind", {0, 0, 0}, {1, 0, 0}, {-5, 0, 0}, 1, true, -6},
      {"beyond the length", {0, 0, 0}, {1, 0, 0}, {500, 0, 0}, 1, true, 499},
      {"beside", {0, 2, 0}, {1, 0, 0}, {5, 0, 0}, 1, false, 0},
  };
  c_geom_handler handler;
  c_ray_sphere_query& query = handler.queries().ray_sphere;
  for (const SphereCase& c : cases) {
    SCOPED_TRACE(c.name);
    c_geom_ray* ray = handler.create_ray(c.origin, c.direction, 10, 1, 0);
    c_geom_sphere* sphere = handler.create_sphere(c.radius, 1, 0);
    sphere->set_offset_position(c.centre);
    EXPECT_EQ(query.collide(ray, sphere, false), c.hit);
    EXPECT_EQ(query.get_contact_status(), c.hit);
    EXPECT_EQ(query.get_num_contacts(), c.hit ? 1 : 0);
    if (c.hit) {
      EXPECT_NEAR(query.distance, c.distance, 1e-5f);
      EXPECT_TRUE(Near(query.hit_point, add(c.origin, scale(c.direction, c.distance)), 1e-5f));
    }
    handler.destroy_geom(ray);
    handler.destroy_geom(sphere);
  }
  // Not reachable through the dispatch.
  c_geom_ray ray({0, 0, 0}, {1, 0, 0}, 10);
  c_geom_sphere sphere(1);
  EXPECT_FALSE(collide_geoms(handler.queries(), &ray, &sphere));
}

}  // namespace

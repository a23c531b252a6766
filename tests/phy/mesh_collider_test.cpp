// The collider wrappers and the ray query answer exactly as the AABB tree's
// colliders do when handed the same shapes and the mesh's placement (the
// tree's own suite checks the colliders against brute force), on a flat
// grid and a terrain placed in the world by a body; and the wrappers' own
// rules: placement, exact touching, kinds, pools and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "phy/body.h"
#include "phy/collide.h"
#include "phy/collider.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/queries.h"
#include "phy/ray_query.h"
#include "phy_test_util.h"

namespace {

using namespace zqv;
using namespace zqv::phy;
using zqv::util::smartPtr;

QUATERNION RandomRotation(std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-1, 1);
  QUATERNION q;
  float len;
  do {
    q = {u(rng), u(rng), u(rng), u(rng)};
    len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  } while (len < 0.1f);
  return normalize(q);
}

// The mesh geom on a kinematic body; the shapes are free-standing geoms of
// the same handler, placed near the mesh's surface.
class MeshColliders : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() == 0) {
      mesh_->make_grid(6, 6, 12, 12, {0, 0, 0});
    } else {
      std::srand(5);
      mesh_->make_terrain(6, 1.5f, 6, 12, 12, 2, {0, -0.75f, 0});
    }
    ASSERT_TRUE(mesh_->build());
    body_ = world_.create_body();
    geom_ = handler_.create_mesh(mesh_, 1, 0);
    geom_->set_body(body_);
  }

  // Identity on even iterations, a random pose on odd ones; answers the
  // tree's placement of the mesh.
  MATRIX4 Place(int i) {
    body_->position = i % 2 ? VECTOR3{u(-3, 3), u(-3, 3), u(-3, 3)} : VECTOR3{0, 0, 0};
    body_->orientation = i % 2 ? RandomRotation(rng_) : QUATERNION{0, 0, 0, 1};
    body_->moved();
    world_matrix_ = geom_->get_world_matrix();
    return to_aabb_matrix(world_matrix_);
  }
  // A point near the surface, in the world.
  VECTOR3 Near(float spread, float y_lo, float y_hi) {
    return transform_point(world_matrix_, {u(-spread, spread), u(y_lo, y_hi), u(-spread, spread)});
  }
  VECTOR3 Unit() {
    VECTOR3 v;
    do {
      v = {u(-1, 1), u(-1, 1), u(-1, 1)};
    } while (length(v) < 0.1f || length(v) > 1);
    return normalize(v);
  }
  float u(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

  std::mt19937 rng_{1234};
  c_dynamic_system world_;
  c_body* body_ = nullptr;
  smartPtr<c_mesh> mesh_ = new c_mesh();
  c_geom_handler handler_;
  c_geom_mesh* geom_ = nullptr;
  c_matrix4 world_matrix_ = kIdentity4;
};

INSTANTIATE_TEST_SUITE_P(GridAndTerrain, MeshColliders, ::testing::Values(0, 1));

TEST_P(MeshColliders, SphereWrapperTouchesWhatTheColliderTouches) {
  c_collider_mesh_sphere* wrapper = handler_.default_mesh_sphere;
  c_geom_sphere* sphere = handler_.create_sphere(1, 1, 0);
  aabb::SphereCollider direct;
  aabb::SphereCache cache;
  size_t touched = 0;
  for (int i = 0; i < 300; ++i) {
    const MATRIX4 w = Place(i);
    sphere->set_radius(u(0.01f, 1.2f));
    sphere->set_offset_position(Near(5, -1, 1));
    const c_sphere_shape s = sphere->get_sphere();
    wrapper->apply_settings();
    ASSERT_TRUE(wrapper->collide(s, *mesh_, geom_->get_world_matrix()));
    EXPECT_EQ(wrapper->get_contact_status(), !wrapper->get_touched().empty());
    touched += wrapper->get_touched().size();
    // The wrapper moves the sphere into the mesh's space itself.
    ASSERT_TRUE(direct.Collide(cache, aabb::Sphere{s.centre, s.radius}, mesh_->model, &w));
    EXPECT_EQ(cache.touched, wrapper->get_touched()) << "sphere " << i;
  }
  EXPECT_GT(touched, 300u);  // the shapes do reach the surface
}

TEST_P(MeshColliders, BoxWrapperTouchesWhatTheColliderTouches) {
  c_collider_mesh_box* wrapper = handler_.default_mesh_box;
  aabb::OBBCollider direct;
  aabb::OBBCache cache;
  size_t touched = 0;
  for (int i = 0; i < 300; ++i) {
    const MATRIX4 w = Place(i);
    c_geom_box* box = handler_.create_box({u(0.05f, 1.5f), u(0.05f, 1.5f), u(0.05f, 1.5f)}, 1, 0);
    box->set_offset_orientation(RandomRotation(rng_));
    box->set_offset_position(Near(5, -1, 1));
    const c_oriented_box b = box->get_oriented_box();
    wrapper->apply_settings();
    ASSERT_TRUE(wrapper->collide(b, *mesh_, geom_->get_world_matrix()));
    touched += wrapper->get_touched().size();
    const aabb::OBB obb{b.position, b.half_extents, {b.axis_x, b.axis_y, b.axis_z}};
    ASSERT_TRUE(direct.Collide(cache, obb, mesh_->model, &w));
    EXPECT_EQ(cache.touched, wrapper->get_touched()) << "box " << i;
    handler_.destroy_geom(box);
  }
  EXPECT_GT(touched, 300u);
}

TEST_P(MeshColliders, CapsuleWrapperTouchesWhatTheColliderTouches) {
  c_collider_mesh_lss* wrapper = handler_.default_mesh_lss;
  aabb::LSSCollider direct;
  aabb::LSSCache cache;
  size_t touched = 0;
  for (int i = 0; i < 300; ++i) {
    const MATRIX4 w = Place(i);
    // Every fifth capsule has no length: a sphere.
    c_geom_lss* capsule = handler_.create_lss(i % 5 == 0 ? 0.0f : u(0.05f, 1.5f), u(0.01f, 0.8f), 1, 0);
    capsule->set_offset_orientation(RandomRotation(rng_));
    capsule->set_offset_position(Near(5, -1, 1));
    const c_segment_shape s = capsule->get_segment();
    wrapper->apply_settings();
    ASSERT_TRUE(wrapper->collide(s, *mesh_, geom_->get_world_matrix()));
    touched += wrapper->get_touched().size();
    ASSERT_TRUE(direct.Collide(cache, aabb::LSS{s.from, s.to, s.radius}, mesh_->model, &w));
    EXPECT_EQ(cache.touched, wrapper->get_touched()) << "capsule " << i;
    handler_.destroy_geom(capsule);
  }
  EXPECT_GT(touched, 300u);
}

TEST_P(MeshColliders, RayQueryHitsWhatTheColliderHits) {
  c_ray_mesh_query& query = handler_.queries().ray_mesh;
  aabb::RayCollider direct;
  aabb::CollisionFaces faces;
  direct.SetDestination(&faces);
  direct.SetClosestHit(true);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const MATRIX4 w = Place(i);
    VECTOR3 d = Unit();
    if (i % 3 == 0) d = normalize(VECTOR3{d.x * 0.2f, d.y > 0 ? -1.0f : 1.0f, d.z * 0.2f});
    const float len = u(0.5f, 12);
    c_geom_ray* ray = handler_.create_ray(Near(6, -2.5f, 2.5f), rotate(body_->orientation, d), len, 1, 0);
    ASSERT_TRUE(query.collide(ray, geom_, true));
    EXPECT_TRUE(query.is_collided());
    const c_ray_shape r = ray->get_ray();
    direct.SetMaxDist(len);
    ASSERT_TRUE(direct.Collide(aabb::Ray{r.origin, r.direction}, mesh_->model, &w));
    ASSERT_EQ(query.get_num_contacts(), static_cast<int32_t>(faces.size())) << "ray " << i;
    VECTOR3 corners[3];
    int32_t indices[3];
    float uv[2];
    if (faces.empty()) {
      EXPECT_EQ(query.get_distance(), -1.0f);
      EXPECT_FALSE(query.get_contact(corners, indices, uv));
    } else {
      ++hits;
      ASSERT_TRUE(query.get_contact(corners, indices, uv));
      EXPECT_EQ(query.get_distance(), faces.front().distance) << "ray " << i;
      EXPECT_EQ(uv[0], faces.front().u);
      EXPECT_EQ(uv[1], faces.front().v);
      uint32_t want[3];
      mesh_->get_triangle_indices(faces.front().face_id, want);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(static_cast<uint32_t>(indices[k]), want[k]);
    }
    // The dispatch gives the same answer in either order.
    EXPECT_EQ(collide_geoms(handler_.queries(), ray, geom_), query.get_num_contacts() > 0);
    EXPECT_EQ(collide_geoms(handler_.queries(), geom_, ray), query.get_num_contacts() > 0);
    handler_.destroy_geom(ray);
  }
  EXPECT_GT(hits, 60);
}

TEST_P(MeshColliders, MeshWrapperPairsWhatTheColliderPairs) {
  std::srand(9);
  smartPtr<c_mesh> other = new c_mesh();
  other->make_random_grid(1.5f, 0.6f, 1.5f, 3, 3, {0, -0.3f, 0});
  ASSERT_TRUE(other->build());
  c_body* other_body = world_.create_body();
  c_geom_mesh* other_geom = handler_.create_mesh(other, 1, 0);
  other_geom->set_body(other_body);
  c_collider_mesh_mesh* wrapper = handler_.default_mesh_mesh;
  aabb::AABBTreeCollider direct;
  aabb::BVTCache cache;
  cache.model0 = &mesh_->model;
  cache.model1 = &other->model;
  size_t total = 0;
  for (int i = 0; i < 30; ++i) {
    const MATRIX4 w0 = Place(i);
    other_body->orientation = RandomRotation(rng_);
    other_body->position = Near(4, -0.3f, 0.3f);
    other_body->moved();
    const c_matrix4& placed = other_geom->get_world_matrix();
    const MATRIX4 w1 = to_aabb_matrix(placed);
    wrapper->apply_settings();
    ASSERT_TRUE(wrapper->collide(*mesh_, geom_->get_world_matrix(), *other, placed));
    total += wrapper->get_num_pairs();
    EXPECT_EQ(wrapper->get_contact_status(), wrapper->get_num_pairs() > 0);
    ASSERT_TRUE(direct.Collide(cache, &w0, &w1));
    ASSERT_EQ(wrapper->get_num_pairs(), direct.GetNbPairs()) << "pose " << i;
    for (uint32_t k = 0; k < direct.GetNbPairs(); ++k) {
      EXPECT_EQ(wrapper->get_pairs()[k].id0, direct.GetPairs()[k].id0);
      EXPECT_EQ(wrapper->get_pairs()[k].id1, direct.GetPairs()[k].id1);
    }
  }
  EXPECT_GT(total, 30u);
}

// A mesh geom placed by its body answers like a mesh whose vertices were
// moved there beforehand.
TEST(MeshPlacement, PlacedMeshAnswersLikeItsPreTransformedVertices) {
  std::srand(21);
  c_geom_handler handler;
  c_dynamic_system world;
  smartPtr<c_mesh> local = new c_mesh(), moved = new c_mesh();
  local->make_terrain(5, 1, 5, 10, 10, 1, {0, -0.5f, 0});
  moved->vertices = local->vertices;
  moved->triangles = local->triangles;
  ASSERT_TRUE(local->build());
  std::mt19937 rng(11);
  c_body* body = world.create_body();
  body->orientation = RandomRotation(rng);
  body->position = {1.5f, -2, 0.5f};
  body->moved();
  c_geom_mesh* placed = handler.create_mesh(local, 1, 0);
  placed->set_body(body);
  const c_matrix4 w = placed->get_world_matrix();
  moved->transform_vertices(w);
  ASSERT_TRUE(moved->build());
  c_geom_mesh* fixed = handler.create_mesh(moved, 1, 0);

  // The placed box, around the turned corners of the bounds, holds the box
  // of the moved vertices.
  const float* a_box = placed->get_box();
  const float* b_box = fixed->get_box();
  for (int k = 0; k < 3; ++k) {
    EXPECT_LE(a_box[k], b_box[k] + 1e-4f);
    EXPECT_GE(a_box[k + 3], b_box[k + 3] - 1e-4f);
  }

  std::uniform_real_distribution<float> u(-4, 4);
  c_collider_mesh_sphere& spheres = *handler.default_mesh_sphere;
  c_collider_mesh_box& boxes = *handler.default_mesh_box;
  c_ray_mesh_query& rays = handler.queries().ray_mesh;
  int same_spheres = 0, same_boxes = 0;
  for (int i = 0; i < 200; ++i) {
    const c_sphere_shape s{transform_point(w, {u(rng), u(rng) * 0.2f, u(rng)}), std::fabs(u(rng)) * 0.2f + 0.05f};
    spheres.apply_settings();
    spheres.collide(s, *local, placed->get_world_matrix());
    const std::vector<uint32_t> first = spheres.get_touched();
    spheres.collide(s, *moved, fixed->get_world_matrix());
    same_spheres += first == spheres.get_touched();

    const c_rotation R = rotation_of(RandomRotation(rng));
    const c_oriented_box b{transform_point(w, {u(rng), u(rng) * 0.2f, u(rng)}),
                           {0.3f, 0.2f, 0.6f},
                           {R.r[0][0], R.r[1][0], R.r[2][0]},
                           {R.r[0][1], R.r[1][1], R.r[2][1]},
                           {R.r[0][2], R.r[1][2], R.r[2][2]}};
    boxes.apply_settings();
    boxes.collide(b, *local, placed->get_world_matrix());
    const std::vector<uint32_t> box_first = boxes.get_touched();
    boxes.collide(b, *moved, fixed->get_world_matrix());
    same_boxes += box_first == boxes.get_touched();

    const VECTOR3 down = rotate(body->orientation, {0, -1, 0});
    c_geom_ray* ray = handler.create_ray(transform_point(w, {u(rng), 3, u(rng)}), down, 10, 1, 0);
    rays.collide(ray, placed, true);
    const float d1 = rays.get_distance();
    VECTOR3 t1[3], t2[3];
    int32_t i1[3], i2[3];
    float uv1[2] = {0, 0}, uv2[2] = {0, 0};
    const bool h1 = rays.get_contact(t1, i1, uv1);
    rays.collide(ray, fixed, true);
    const float d2 = rays.get_distance();
    const bool h2 = rays.get_contact(t2, i2, uv2);
    ASSERT_EQ(h1, h2) << "ray " << i;
    EXPECT_NEAR(d1, d2, 1e-4f);
    if (h1) {
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(phy_test::Near(t1[k], t2[k], 1e-4f));
      EXPECT_NEAR(uv1[0], uv2[0], 1e-3f);
      EXPECT_NEAR(uv1[1], uv2[1], 1e-3f);
    }
    handler.destroy_geom(ray);
  }
  EXPECT_GE(same_spheres, 198);  // only a shape within rounding of a triangle may differ
  EXPECT_GE(same_boxes, 198);
}

// Shapes that exactly touch the surface touch it, as the contact making
// expects (a resting sphere has depth 0).
TEST(MeshTouching, ExactTouchingCounts) {
  c_geom_handler handler;
  smartPtr<c_mesh> floor = new c_mesh();
  floor->make_grid(2, 2, 2, 2, {0, 0, 0});  // cells of 1 x 1 at y = 0
  ASSERT_TRUE(floor->build());
  const c_matrix4& w = kIdentity4;

  c_collider_mesh_sphere& spheres = *handler.default_mesh_sphere;
  spheres.apply_settings();
  ASSERT_TRUE(spheres.collide({{0.25f, 1, 0.25f}, 1}, *floor, w));
  EXPECT_TRUE(spheres.get_contact_status());
  ASSERT_TRUE(spheres.collide({{0.25f, 1.001f, 0.25f}, 1}, *floor, w));
  EXPECT_FALSE(spheres.get_contact_status());

  c_collider_mesh_box& boxes = *handler.default_mesh_box;
  boxes.apply_settings();
  ASSERT_TRUE(boxes.collide({{0.25f, 0.5f, 0.25f}, {0.1f, 0.5f, 0.1f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, *floor, w));
  EXPECT_TRUE(boxes.get_contact_status());

  c_collider_mesh_lss& capsules = *handler.default_mesh_lss;
  capsules.apply_settings();
  ASSERT_TRUE(capsules.collide({{0.25f, 0.5f, 0.25f}, {0.25f, 2, 0.25f}, 0.5f}, *floor, w));
  EXPECT_TRUE(capsules.get_contact_status());
  // A capsule lying on the surface touches every triangle under its segment.
  ASSERT_TRUE(capsules.collide({{-1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, 0.5f}, *floor, w));
  EXPECT_GE(capsules.get_touched().size(), 6u);

  // Two floors, the second lying on the first.
  c_collider_mesh_mesh& meshes = *handler.default_mesh_mesh;
  meshes.apply_settings();
  const c_matrix4 beside = to_matrix4(transform_of({0, 0, 0, 1}, {4, 0, 0}));  // edges meet at x = 2
  ASSERT_TRUE(meshes.collide(*floor, w, *floor, beside));
  EXPECT_TRUE(meshes.get_contact_status());
  const c_matrix4 apart = to_matrix4(transform_of({0, 0, 0, 1}, {4.01f, 0, 0}));
  ASSERT_TRUE(meshes.collide(*floor, w, *floor, apart));
  EXPECT_FALSE(meshes.get_contact_status());
  EXPECT_EQ(meshes.get_num_pairs(), 0u);
}

TEST(ColliderWrappers, KindsPoolsAndSettings) {
  c_geom_handler handler;
  EXPECT_EQ(handler.mesh_mesh_pool.size(), 10u);
  EXPECT_EQ(handler.mesh_box_pool.size(), 10u);
  EXPECT_EQ(handler.default_mesh_sphere, &handler.mesh_sphere_pool.back());
  EXPECT_EQ(handler.default_mesh_ray, &handler.mesh_ray_pool.back());
  EXPECT_EQ(handler.default_mesh_mesh->kind, 15);
  EXPECT_EQ(handler.default_mesh_sphere->kind, 2);
  EXPECT_EQ(handler.default_mesh_box->kind, 13);
  EXPECT_EQ(handler.default_mesh_ray->kind, 4);
  EXPECT_EQ(handler.default_mesh_lss->kind, 5);
  EXPECT_EQ(handler.default_mesh_lss->partner, nullptr);
  EXPECT_FLOAT_EQ(handler.default_mesh_sphere->cache.fat_coeff, 1.1f);

  // Only ray_closest_hit decides closest hit; culling is always off.
  c_collider_mesh_ray ray;
  ray.settings.closest_hit = true;
  ray.settings.ray_closest_hit = false;
  ray.settings.max_distance = 7;
  ray.collider.SetCulling(true);
  ray.apply_settings();
  EXPECT_FALSE(ray.collider.ClosestHitEnabled());
  EXPECT_FALSE(ray.collider.CullingEnabled());
  EXPECT_EQ(ray.collider.GetMaxDist(), 7.0f);
  EXPECT_EQ(ray.collider.GetDestination(), &ray.faces);
  EXPECT_TRUE(ray.settings_valid);

  c_collider_mesh_sphere sphere;
  sphere.settings.primitive_tests = false;
  sphere.settings.first_contact = true;
  sphere.apply_settings();
  EXPECT_FALSE(sphere.collider.PrimitiveTestsEnabled());
  EXPECT_TRUE(sphere.collider.FirstContactEnabled());
  EXPECT_FALSE(sphere.collider.TemporalCoherenceEnabled());

  // A copied ray wrapper writes its hits into its own list.
  smartPtr<c_mesh> floor = new c_mesh();
  floor->make_grid(1, 1, 1, 1, {0, 0, 0});
  ASSERT_TRUE(floor->build());
  c_collider_mesh_ray copy = ray;
  ASSERT_TRUE(copy.collide({{0.2f, 1, 0.2f}, {0, -1, 0}}, *floor, kIdentity4));
  EXPECT_EQ(copy.get_faces().size(), 1u);
  EXPECT_TRUE(ray.get_faces().empty());
}

}  // namespace

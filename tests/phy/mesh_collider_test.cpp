// The mesh colliders and the ray queries against brute force over every
// triangle, on a flat grid and a terrain placed in the world by a body.
// Random shapes may land within a hair of a triangle, so an answer may differ
// from the reference only where the reference itself flips when the shape
// grows or shrinks by kEps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "support/mesh_reference.h"
#include "phy/body.h"
#include "phy/collide.h"
#include "phy/collider.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/ray_query.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using namespace mesh_ref;
using zqv::util::smartPtr;

D3 WorldPoint(const c_matrix4& w, const VECTOR3& p) {
  const auto& m = w.m;
  D3 out;
  double* o = &out.x;
  for (int i = 0; i < 3; ++i) {
    o[i] = static_cast<double>(m[i][0]) * p.x + static_cast<double>(m[i][1]) * p.y +
           static_cast<double>(m[i][2]) * p.z + m[i][3];
  }
  return out;
}

void WorldTri(const c_mesh& mesh, const c_matrix4& w, uint32_t t, D3 out[3]) {
  VECTOR3 v[3];
  mesh.get_triangle(t, v);
  for (int k = 0; k < 3; ++k) out[k] = WorldPoint(w, v[k]);
}

uint32_t TriangleCount(const c_mesh& mesh) { return mesh.mesh_interface.GetNbTriangles(); }

// Every triangle the shrunk shape touches is in got, every one in got is
// touched by the grown shape; ascending and unique.
template <class Touches>  // touches(triangle, grow)
void ExpectSameTriangles(const c_mesh& mesh, const std::vector<uint32_t>& got, Touches touches, const char* what) {
  ASSERT_TRUE(std::is_sorted(got.begin(), got.end())) << what;
  ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << what;
  for (uint32_t t = 0; t < TriangleCount(mesh); ++t) {
    const bool in = std::binary_search(got.begin(), got.end(), t);
    if (in) {
      EXPECT_TRUE(touches(t, kEps)) << what << ": triangle " << t << " reported but apart";
    } else {
      EXPECT_FALSE(touches(t, -kEps)) << what << ": triangle " << t << " touched but missed";
    }
  }
}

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

  // Identity on even iterations, a random pose on odd ones.
  void Place(int i) {
    body_->position = i % 2 ? VECTOR3{u(-3, 3), u(-3, 3), u(-3, 3)} : VECTOR3{0, 0, 0};
    body_->orientation = i % 2 ? RandomRotation(rng_) : QUATERNION{0, 0, 0, 1};
    body_->moved();
    world_matrix_ = geom_->get_world_matrix();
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

TEST_P(MeshColliders, SpheresTouchWhatBruteForceTouches) {
  c_collider_mesh_sphere* collider = handler_.default_mesh_sphere;
  c_geom_sphere* sphere = handler_.create_sphere(1, 1, 0);
  zqv::aabb::SphereCollider direct;
  zqv::aabb::SphereCache direct_cache;
  size_t touched = 0;
  for (int i = 0; i < 300; ++i) {
    Place(i);
    sphere->set_radius(u(0.01f, 1.2f));
    sphere->set_offset_position(Near(5, -1, 1));
    const c_sphere_shape s = sphere->get_sphere();
    collider->apply_settings();
    ASSERT_TRUE(collider->collide(s, *mesh_, geom_->get_world_matrix()));
    EXPECT_EQ(collider->get_contact_status(), !collider->get_touched().empty());
    touched += collider->get_touched().size();
    // The wrapper moves the sphere into the mesh's space itself: the same
    // list as the collider given the world matrix.
    const MATRIX4 w = to_aabb_matrix(geom_->get_world_matrix());
    ASSERT_TRUE(direct.Collide(direct_cache, zqv::aabb::Sphere{s.centre, s.radius}, mesh_->model, &w));
    EXPECT_EQ(direct_cache.touched, collider->get_touched());
    ExpectSameTriangles(
        *mesh_, collider->get_touched(),
        [&](uint32_t t, double grow) {
          D3 tri[3];
          WorldTri(*mesh_, world_matrix_, t, tri);
          return PointTri(ToD(s.centre), tri) <= s.radius + grow;
        },
        "sphere");
  }
  EXPECT_GT(touched, 300u);  // the shapes do reach the surface
}

TEST_P(MeshColliders, BoxesTouchWhatBruteForceTouches) {
  c_collider_mesh_box* collider = handler_.default_mesh_box;
  size_t touched = 0;
  for (int i = 0; i < 300; ++i) {
    Place(i);
    c_geom_box* box = handler_.create_box({u(0.05f, 1.5f), u(0.05f, 1.5f), u(0.05f, 1.5f)}, 1, 0);
    box->set_offset_orientation(RandomRotation(rng_));
    box->set_offset_position(Near(5, -1, 1));
    const c_oriented_box b = box->get_oriented_box();
    collider->apply_settings();
    ASSERT_TRUE(collider->collide(b, *mesh_, geom_->get_world_matrix()));
    touched += collider->get_touched().size();
    ExpectSameTriangles(
        *mesh_, collider->get_touched(),
        [&](uint32_t t, double grow) {
          D3 tri[3], local[3];
          WorldTri(*mesh_, world_matrix_, t, tri);
          for (int k = 0; k < 3; ++k) {
            const D3 d = tri[k] - ToD(b.position);
            local[k] = {Dot(d, ToD(b.axis_x)), Dot(d, ToD(b.axis_y)), Dot(d, ToD(b.axis_z))};
          }
          const VECTOR3& h = b.half_extents;
          return BoxTriRef(local, {h.x + grow, h.y + grow, h.z + grow});
        },
        "box");
    handler_.destroy_geom(box);
  }
  EXPECT_GT(touched, 300u);
}

TEST_P(MeshColliders, CapsulesTouchWhatBruteForceTouches) {
  c_collider_mesh_lss* collider = handler_.default_mesh_lss;
  size_t touched = 0;
  for (int i = 0; i < 300; ++i) {
    Place(i);
    // Every fifth capsule has no length: a sphere.
    c_geom_lss* capsule = handler_.create_lss(i % 5 == 0 ? 0.0f : u(0.05f, 1.5f), u(0.01f, 0.8f), 1, 0);
    capsule->set_offset_orientation(RandomRotation(rng_));
    capsule->set_offset_position(Near(5, -1, 1));
    const c_segment_shape s = capsule->get_segment();
    collider->apply_settings();
    ASSERT_TRUE(collider->collide(s, *mesh_, geom_->get_world_matrix()));
    touched += collider->get_touched().size();
    ExpectSameTriangles(
        *mesh_, collider->get_touched(),
        [&](uint32_t t, double grow) {
          D3 tri[3];
          WorldTri(*mesh_, world_matrix_, t, tri);
          return SegTri(ToD(s.from), ToD(s.to), tri) <= s.radius + grow;
        },
        "capsule");
    handler_.destroy_geom(capsule);
  }
  EXPECT_GT(touched, 300u);
}

TEST_P(MeshColliders, RaysHitTheNearestFaceBruteForceFinds) {
  c_ray_mesh_query& query = ray_mesh_query();
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    Place(i);
    VECTOR3 d = Unit();
    if (i % 3 == 0) d = normalize(VECTOR3{d.x * 0.2f, d.y > 0 ? -1.0f : 1.0f, d.z * 0.2f});
    const float len = u(0.5f, 12);
    c_geom_ray* ray = handler_.create_ray(Near(6, -2.5f, 2.5f), rotate(body_->orientation, d), len, 1, 0);
    ASSERT_TRUE(query.collide(ray, geom_, true));
    EXPECT_TRUE(query.is_collided());

    // Reference: every triangle's hit by its plane and an inside test.
    // Borderline: within kEps of an edge or of either end, or grazing.
    struct Hit {
      double t, u, v;
      uint32_t id;
    };
    std::vector<Hit> ref;
    std::vector<uint32_t> borderline;
    const c_ray_shape r = ray->get_ray();
    const D3 O = ToD(r.origin), D = ToD(r.direction) * (1 / Len(ToD(r.direction)));
    for (uint32_t t = 0; t < TriangleCount(*mesh_); ++t) {
      D3 tri[3];
      WorldTri(*mesh_, world_matrix_, t, tri);
      const D3 e1 = tri[1] - tri[0], e2 = tri[2] - tri[0];
      const D3 n = Cross(e1, e2);
      const double dn = Dot(D, n);
      if (std::fabs(dn) < 1e-6 * Len(n)) {
        borderline.push_back(t);
        continue;
      }
      const double th = Dot(tri[0] - O, n) / dn;
      const D3 p = O + D * th;
      double edge = 1e300;
      for (int k = 0; k < 3; ++k) edge = std::min(edge, SegSeg(p, p, tri[k], tri[(k + 1) % 3]));
      if (edge < kEps || std::fabs(th) < kEps || std::fabs(th - len) < kEps) borderline.push_back(t);
      if (PointTri(p, tri) < 1e-12 && th >= 0 && th <= len) {
        const double nn = Dot(n, n);
        const D3 q = p - tri[0];
        ref.push_back({th, Dot(Cross(q, e2), n) / nn, Dot(Cross(e1, q), n) / nn, t});
      }
    }
    std::sort(ref.begin(), ref.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
    const auto is_borderline = [&](uint32_t t) {
      return std::find(borderline.begin(), borderline.end(), t) != borderline.end();
    };

    VECTOR3 corners[3];
    int32_t indices[3];
    float uv[2];
    if (query.get_num_contacts() == 0) {
      EXPECT_EQ(query.get_distance(), -1.0f);
      EXPECT_FALSE(query.get_contact(corners, indices, uv));
      for (const Hit& h : ref) EXPECT_TRUE(is_borderline(h.id)) << "ray " << i << " missed face " << h.id;
    } else {
      ASSERT_EQ(query.get_num_contacts(), 1);  // closest hit only
      ++hits;
      ASSERT_TRUE(query.get_contact(corners, indices, uv));
      const float distance = query.get_distance();
      // The reported face is hit; nothing clearly nearer was passed over.
      const auto it = std::find_if(ref.begin(), ref.end(), [&](const Hit& h) {
        D3 tri[3];
        WorldTri(*mesh_, world_matrix_, h.id, tri);
        return Len(tri[0] - ToD(corners[0])) < 1e-4 && Len(tri[2] - ToD(corners[2])) < 1e-4;
      });
      if (it == ref.end()) {
        ADD_FAILURE() << "ray " << i << " reported a face brute force does not hit";
        continue;
      }
      EXPECT_NEAR(distance, it->t, 1e-3) << "ray " << i;
      EXPECT_NEAR(uv[0], it->u, 1e-3) << "ray " << i;
      EXPECT_NEAR(uv[1], it->v, 1e-3) << "ray " << i;
      EXPECT_TRUE(ref.front().t >= distance - 1e-3 || is_borderline(ref.front().id)) << "ray " << i;
      uint32_t expect_indices[3];
      mesh_->get_triangle_indices(it->id, expect_indices);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(static_cast<uint32_t>(indices[k]), expect_indices[k]);
    }
    // The dispatch gives the same answer in either order.
    EXPECT_EQ(collide_geoms(ray, geom_), query.get_num_contacts() > 0);
    EXPECT_EQ(collide_geoms(geom_, ray), query.get_num_contacts() > 0);
    handler_.destroy_geom(ray);
  }
  EXPECT_GT(hits, 60);
}

TEST_P(MeshColliders, MeshesOverlapWherePairsOfTrianglesDo) {
  std::srand(9);
  smartPtr<c_mesh> other = new c_mesh();
  other->make_random_grid(1.5f, 0.6f, 1.5f, 3, 3, {0, -0.3f, 0});
  ASSERT_TRUE(other->build());
  c_body* other_body = world_.create_body();
  c_geom_mesh* other_geom = handler_.create_mesh(other, 1, 0);
  other_geom->set_body(other_body);
  c_collider_mesh_mesh* collider = handler_.default_mesh_mesh;
  size_t total = 0;
  for (int i = 0; i < 30; ++i) {
    Place(i);
    other_body->orientation = RandomRotation(rng_);
    other_body->position = Near(4, -0.3f, 0.3f);
    other_body->moved();
    const c_matrix4& w1 = other_geom->get_world_matrix();
    collider->apply_settings();
    ASSERT_TRUE(collider->collide(*mesh_, geom_->get_world_matrix(), *other, w1));
    const zqv::aabb::Pair* pairs = collider->get_pairs();
    const uint32_t count = collider->get_num_pairs();
    total += count;
    EXPECT_EQ(collider->get_contact_status(), count > 0);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (uint32_t k = 0; k < count; ++k) got.emplace_back(pairs[k].id0, pairs[k].id1);
    ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
    for (uint32_t a = 0; a < TriangleCount(*mesh_); ++a) {
      D3 ta[3];
      WorldTri(*mesh_, world_matrix_, a, ta);
      for (uint32_t b = 0; b < TriangleCount(*other); ++b) {
        D3 tb[3];
        WorldTri(*other, w1, b, tb);
        const bool in = std::binary_search(got.begin(), got.end(), std::make_pair(a, b));
        const D3 ca = (ta[0] + ta[1] + ta[2]) * (1.0 / 3), cb = (tb[0] + tb[1] + tb[2]) * (1.0 / 3);
        double ra = 0, rb = 0;
        for (int k = 0; k < 3; ++k) ra = std::max(ra, Len(ta[k] - ca)), rb = std::max(rb, Len(tb[k] - cb));
        const double d = Len(ca - cb) > ra + rb + 1 ? 1.0 : TriTri(ta, tb);
        if (in) {
          EXPECT_LE(d, kEps) << "pair " << a << ", " << b << " reported but apart";
        } else if (d == 0) {
          D3 sa[3], sb[3];
          Shrink(ta, sa);
          Shrink(tb, sb);
          EXPECT_GT(TriTri(sa, sb), 0) << "pair " << a << ", " << b << " overlaps but missed";
        }
      }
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
  c_ray_mesh_query& rays = ray_mesh_query();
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

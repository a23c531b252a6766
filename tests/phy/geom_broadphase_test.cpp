// The box passes and the broad phase on the fast path against the
// reference path: the mesh box corner by corner through the world matrix,
// and the candidate list by the double loop over groups. Both must agree bit
// for bit and entry for entry, since boxes and pair order feed the contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy_test_util.h"

using namespace zqv;

namespace broadphase_test {

using namespace zqv::phy;
using phy_test::SameBits;
using zqv::util::smartPtr;

QUATERNION RandomRotation(std::mt19937& rng) {
  std::normal_distribution<float> n(0.0f, 1.0f);
  return normalize(QUATERNION{n(rng), n(rng), n(rng), n(rng)});
}

// A quarter or half turn about an axis, or none: matrix entries of exactly
// 0 and -0 that make the order of min and max visible.
QUATERNION RightAngleRotation(std::mt19937& rng) {
  const float h = std::sqrt(0.5f);
  const QUATERNION choices[] = {{0, 0, 0, 1}, {h, 0, 0, h}, {0, h, 0, h},  {0, 0, h, h},
                                {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -h, h}, {-h, 0, 0, h}};
  return choices[rng() % 8];
}

TEST(MeshBox, FastBoxIsTheReferenceBoxBitForBit) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
  c_dynamic_system world;
  c_geom_handler handler;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    // Now and then bounds or a pose at the edge of the floats: products and
    // sums that overflow, an infinite or NaN position, a NaN or huge rotation,
    // one bound NaN.
    const int edge = trial % 7 == 3 ? static_cast<int>(rng() % 6) : -1;
    // Bounds from a few random vertices; some flat, some touching 0.
    std::vector<float> verts;
    for (int v = 0; v < 4; ++v) {
      for (int k = 0; k < 3; ++k) {
        float value = coord(rng) * (edge == 0 ? 1e37f : 1.0f);
        if (trial % 3 == 0 && k == 1) value = 0.0f;  // a flat mesh in the plane y = 0
        if (trial % 5 == 0 && v == 0) value = -0.0f;
        if (trial % 10 == 0 && k == 1) value = -0.0f;  // with a -0 position: corners at -0 and +0
        verts.push_back(value);
      }
    }
    const uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
    smartPtr<c_mesh> mesh = new c_mesh();
    ASSERT_TRUE(mesh->set_vertices(verts.data(), 4, 12));
    ASSERT_TRUE(mesh->set_triangles(tris, 2, 12));
    ASSERT_TRUE(mesh->build());
    if (edge == 5) mesh->bounds[rng() % 6] = nan;

    c_geom_mesh* geom = handler.create_mesh(mesh, 1, 0);
    QUATERNION q = trial % 2 ? RandomRotation(rng) : RightAngleRotation(rng);
    VECTOR3 p = trial % 4 == 0 ? VECTOR3{0, 0, 0} : VECTOR3{coord(rng), coord(rng), coord(rng)};
    if (trial % 10 == 0) p = {-0.0f, -0.0f, -0.0f};
    if (edge == 1) p.y = rng() % 2 ? inf : -inf;
    if (edge == 2) p.z = nan;
    if (edge == 3) q.x = nan;
    if (edge == 4) q = {q.x * 1e19f, q.y * 1e19f, q.z * 1e19f, q.w * 1e19f};
    if (trial % 3 == 1) {
      c_body* body = world.create_dynamic_body();
      body->orientation = q;
      body->position = p;
      body->moved();
      geom->set_body(body);
    } else {
      geom->set_offset_orientation(q);
      geom->set_offset_position(p);
    }
    float want[6];
    mesh_world_box(geom->get_world_matrix(), mesh->bounds, want);
    EXPECT_TRUE(SameBits(geom->get_box(), want, 6, "bound"));
    handler.destroy_geom(geom);
  }
}

// A mesh at its body's own pose takes the body's cached transform as its
// world matrix: it must be the matrix built from the pose, bit for bit, also
// when the body moved since its transform was cached.
TEST(MeshBox, BodyPlacedMatrixIsTheOneBuiltFromThePose) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
  c_dynamic_system world;
  c_geom_handler handler;
  smartPtr<c_mesh> mesh = new c_mesh();
  mesh->make_grid(2, 1, 2, 2, {0, 0.5f, 0});
  ASSERT_TRUE(mesh->build());
  c_body* body = world.create_dynamic_body();
  c_geom_mesh* geom = handler.create_mesh(mesh, 1, 0);
  geom->set_body(body);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    body->orientation = trial % 2 ? RandomRotation(rng) : RightAngleRotation(rng);
    body->position = {coord(rng), coord(rng), coord(rng)};
    body->moved();
    if (trial % 3 == 0) refresh_transform(*body);
    if (trial % 2) {
      handler.update_geoms();
    } else {
      handler.update_dynamic_geoms();
    }
    const c_matrix4 want = to_matrix4(transform_of(body->orientation, body->position));
    EXPECT_TRUE(SameBits(geom->world_matrix, want, "matrix"));
    EXPECT_TRUE(SameBits(geom->get_world_matrix(), want, "matrix"));
    float box[6];
    mesh_world_box(want, mesh->bounds, box);
    EXPECT_TRUE(SameBits(geom->box, box, 6, "bound"));
  }
}

// The fast broad phase's candidate list against the reference double
// loop's, entry for entry; the handler is left on its fast path.
void ExpectPairsOnBothPaths(c_geom_handler& handler) {
  handler.set_fast_path(false);
  const int32_t want_count = handler.find_pairs();
  const std::vector<int32_t> want = handler.candidate_pairs;
  handler.set_fast_path(true);
  EXPECT_EQ(handler.find_pairs(), want_count);
  ASSERT_EQ(handler.candidate_pairs, want);
}

TEST(BroadPhase, MatchesTheReferenceEntryForEntry) {
  std::mt19937 rng(11);
  const uint32_t groups[] = {0, 1, 2, 5, 30, 31};
  for (int scene = 0; scene < 60; ++scene) {
    SCOPED_TRACE(scene);
    c_geom_handler handler;
    for (int g = 0; g < 8; ++g) {
      handler.set_group_pair(groups[rng() % 6], groups[rng() % 6], static_cast<uint8_t>(rng() % 2));
    }
    // Half-unit spheres on a unit grid: many boxes touch exactly.
    const int count = 1 + static_cast<int>(rng() % 40);
    for (int n = 0; n < count; ++n) {
      const uint32_t group = groups[rng() % 6];
      const VECTOR3 at{static_cast<float>(rng() % 5), static_cast<float>(rng() % 3), static_cast<float>(rng() % 5)};
      switch (rng() % 4) {
        case 0: {
          c_geom_box* box = handler.create_box({0.5f, 0.25f, 1.0f}, group, 0);
          box->set_offset_orientation(RandomRotation(rng));
          box->set_offset_position(at);
          break;
        }
        case 1:
          handler.create_plane({0, 1, 0}, 0, group, 0);  // the whole space
          break;
        default: handler.create_sphere(0.5f, group, 0)->set_offset_position(at); break;
      }
    }
    if (scene % 7 == 0) handler.create_sphere(1, 2, 0)->set_offset_position({NAN, 0, 0});
    handler.update_geoms();
    ExpectPairsOnBothPaths(handler);
  }
}

// Large buckets take another path through the self test; it must answer the
// same over moving scenes, equal and touching x bounds, infinite boxes and
// NaN bounds.
TEST(BroadPhase, LargeBucketsMatchTheReferenceOverMovingScenes) {
  std::mt19937 rng(23);
  for (int scene = 0; scene < 40; ++scene) {
    SCOPED_TRACE(scene);
    c_geom_handler handler;
    std::vector<c_geom_sphere*> spheres;
    const int count = 12 + static_cast<int>(rng() % 60);
    for (int n = 0; n < count; ++n) {
      c_geom_sphere* s = handler.create_sphere(0.5f + static_cast<float>(rng() % 3) * 0.25f, 2, 0);
      spheres.push_back(s);
    }
    if (scene % 4 == 1) handler.create_plane({0, 1, 0}, 0, 2, 0);  // infinite bounds in the bucket
    for (int pass = 0; pass < 6; ++pass) {
      SCOPED_TRACE(pass);
      for (c_geom_sphere* s : spheres) {
        // A coarse grid in x makes equal and touching x bounds common.
        const float x = static_cast<float>(rng() % 12) * 0.5f;
        s->set_offset_position({x, static_cast<float>(rng() % 4), static_cast<float>(rng() % 6)});
      }
      if (scene % 5 == 2 && pass == 3) spheres[rng() % spheres.size()]->set_offset_position({NAN, 1, 1});
      if (scene % 5 == 3 && pass == 4) spheres[rng() % spheres.size()]->set_offset_position({1, NAN, 1});
      handler.update_geoms();
      ExpectPairsOnBothPaths(handler);
    }
  }
}

// Buckets against buckets of every size class: small against large, large
// against small and large against large, each both ways round.
TEST(BroadPhase, BucketPairsOfMixedSizesMatchTheReference) {
  std::mt19937 rng(31);
  for (int scene = 0; scene < 24; ++scene) {
    SCOPED_TRACE(scene);
    c_geom_handler handler;
    std::vector<c_geom_sphere*> spheres;
    const uint32_t sizes[3] = {1 + static_cast<uint32_t>(rng() % 6), 60 + static_cast<uint32_t>(rng() % 12),
                               62 + static_cast<uint32_t>(rng() % 70)};
    for (uint32_t group = 0; group < 3; ++group) {
      const uint32_t size = sizes[(group + static_cast<uint32_t>(scene)) % 3];
      for (uint32_t n = 0; n < size; ++n) spheres.push_back(handler.create_sphere(0.5f, group + 1, 0));
    }
    for (int pass = 0; pass < 3; ++pass) {
      SCOPED_TRACE(pass);
      for (c_geom_sphere* s : spheres) {
        const float x = static_cast<float>(rng() % 16) * 0.5f;
        s->set_offset_position({x, static_cast<float>(rng() % 4), static_cast<float>(rng() % 4)});
      }
      if (pass == 2) spheres[rng() % spheres.size()]->set_offset_position({NAN, 0, 0});
      handler.update_geoms();
      ExpectPairsOnBothPaths(handler);
    }
  }
}

// Buckets of every size up to nine blocks, alone and against another: the
// passes over them take loops fixed to the block count. With a NaN minimum
// x the larger buckets test themselves by rows too.
TEST(BroadPhase, BucketsOfEveryBlockCountMatchTheReference) {
  std::mt19937 rng(53);
  for (uint32_t m = 1; m <= 36; ++m) {
    for (uint32_t n : {1u, 3u, 9u}) {
      const bool self = (m + n) % 2 == 0;
      SCOPED_TRACE(testing::Message() << n << " against " << m << (self ? " and themselves" : ""));
      c_geom_handler handler;
      const auto place = [&](uint32_t group) {
        const VECTOR3 at{static_cast<float>(rng() % 6), static_cast<float>(rng() % 2), static_cast<float>(rng() % 3)};
        handler.create_sphere(0.5f, group, 0)->set_offset_position(at);
      };
      for (uint32_t k = 0; k < n; ++k) place(1);
      for (uint32_t k = 0; k + 1 < m; ++k) place(2);
      if (self) {
        handler.create_sphere(0.5f, 2, 0)->set_offset_position({NAN, 1, 1});
      } else {
        place(2);
        handler.set_group_pair(1, 1, 0);
        handler.set_group_pair(2, 2, 0);
      }
      handler.update_geoms();
      ExpectPairsOnBothPaths(handler);
    }
  }
}

}  // namespace broadphase_test

namespace broadphase_test {

// The buckets as a plain pass would leave them: per group, the registered
// geoms of that group in registry order, each with its box as it stands.
void ExpectBucketsFollowTheRegistry(const c_geom_handler& h) {
  for (uint32_t g = 0; g < kGroupCount; ++g) {
    SCOPED_TRACE(g);
    std::vector<i_geom_placeable*> want;
    for (const auto& ref : h.geoms) {
      if (ref->group == g) want.push_back(ref.get());
    }
    const geom_bucket& bucket = h.buckets[g];
    ASSERT_EQ(bucket.geoms, want);
    if (!want.empty()) {
      EXPECT_EQ(bucket.self_test, h.group_pairs[g][g]);
    }
    for (uint32_t k = 0; k < want.size(); ++k) {
      float box[kBoxFloats];
      bucket.get_box(k, box);
      EXPECT_TRUE(SameBits(box, want[k]->box, kBoxFloats, "bound")) << k;
    }
  }
}

// Passes over a scene that changes between them in every way the buckets
// depend on: boxes, groups (into and out of the table), the registry's
// contents and order, bodies that turn static, and a cleared registry.
TEST(BucketFill, MatchesThePlainFillOverChangingScenes) {
  std::mt19937 rng(41);
  for (int scene = 0; scene < 30; ++scene) {
    SCOPED_TRACE(scene);
    c_dynamic_system world;
    c_geom_handler handler;
    c_body* bodies[3] = {world.create_dynamic_body(), world.create_dynamic_body(), world.create_dynamic_body()};
    std::vector<c_geom_sphere*> spheres;
    std::vector<smartPtr<i_geom_placeable>> keep;  // the geoms outlive the registry's references
    const auto add = [&] {
      const uint32_t group = rng() % 9 == 0 ? 40 : rng() % 4;
      c_geom_sphere* s = handler.create_sphere(0.5f, group, 0);
      s->set_offset_position({static_cast<float>(rng() % 6), 0, 0});
      if (rng() % 2) s->set_body(bodies[rng() % 3]);
      spheres.push_back(s);
      keep.emplace_back(s);
    };
    const int count = 1 + static_cast<int>(rng() % 30);
    for (int n = 0; n < count; ++n) add();
    for (int pass = 0; pass < 24; ++pass) {
      SCOPED_TRACE(pass);
      switch (rng() % 10) {
        case 0:
          if (!spheres.empty()) spheres[rng() % spheres.size()]->group = rng() % 5 == 0 ? 33 : rng() % 4;
          break;
        case 1:
          if (!spheres.empty()) {
            const size_t k = rng() % spheres.size();
            handler.destroy_geom(spheres[k]);
            spheres.erase(spheres.begin() + static_cast<std::ptrdiff_t>(k));
          }
          break;
        case 2: add(); break;
        case 3:
          if (!spheres.empty()) {
            // Out of its place in the registry and back in at its serial's.
            c_geom_sphere* s = spheres[rng() % spheres.size()];
            handler.destroy_geom(s);
            handler.register_geom(s);
          }
          break;
        case 4: bodies[rng() % 3]->dynamic ^= 1; break;
        case 5: handler.set_group_pair(rng() % 4, rng() % 4, static_cast<uint8_t>(rng() % 2)); break;
        case 6:
          if (rng() % 4 == 0) {
            handler.clear_geoms();
            for (c_geom_sphere* s : spheres) handler.register_geom(s);
          }
          break;
        default: break;
      }
      for (c_body* b : bodies) {
        b->position = {static_cast<float>(rng() % 8) * 0.5f, static_cast<float>(rng() % 3), 0};
        b->moved();
      }
      if (rng() % 2) {
        handler.update_geoms();
      } else {
        handler.update_dynamic_geoms();
      }
      ExpectBucketsFollowTheRegistry(handler);
      ExpectPairsOnBothPaths(handler);
    }
  }
}

}  // namespace broadphase_test

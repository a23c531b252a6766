// Sphere against sphere, plane and capsule: the closed-form tests, the
// contact record they hand to the world, and their place in the dispatch.
#include "phy/sphere_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "math/simd.h"
#include "phy/collide.h"
#include "phy/contact_math.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/queries.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::Near;

class SphereQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_auto_sleep(0);
    b1 = world.create_dynamic_body();
    b2 = world.create_body();
    handler.set_surface_pair(0, 1, {1, 0.25f, 0.5f, 0.7f});
  }
  // A sphere of radius r on its own body at p.
  c_geom_sphere* sphere_at(c_body* body, const VECTOR3& p, float r, uint32_t material) {
    body->position = p;
    body->moved();
    c_geom_sphere* s = handler.create_sphere(r, 0, material);
    s->set_body(body);
    return s;
  }

  c_dynamic_system world;
  c_geom_handler handler;
  c_body* b1 = nullptr;
  c_body* b2 = nullptr;
};

TEST_F(SphereQueries, SphereSphereTouchesAtTheMiddleOfTheOverlapWithHalfItsDepth) {
  c_geom_sphere* s1 = sphere_at(b1, {2.5f, 0, 0}, 1, 0);
  c_geom_sphere* s2 = sphere_at(b2, {0, 0, 0}, 2, 1);
  c_sphere_sphere_query& q = handler.queries().sphere_sphere;
  EXPECT_TRUE(q.collide(s1, s2, true));
  ASSERT_TRUE(q.get_contact_status());
  EXPECT_TRUE(Near(q.contact_normal, {-1, 0, 0}));
  EXPECT_FLOAT_EQ(q.contact_depth, 0.25f);
  EXPECT_TRUE(Near(q.contact_point, {1.75f, 0, 0}));

  ASSERT_EQ(world.get_num_contacts(), 1);
  const c_contact& c = world.get_contact(0);
  EXPECT_EQ(c.body1, b1);
  EXPECT_EQ(c.geom2, s2);
  EXPECT_TRUE(Near(c.offset1, {-0.75f, 0, 0}));
  EXPECT_TRUE(Near(c.offset2, {1.75f, 0, 0}));
  EXPECT_FLOAT_EQ(c.friction, 0.25f);
  EXPECT_FLOAT_EQ(c.anisotropy, 0.5f);
  EXPECT_FLOAT_EQ(c.restitution, 0.7f);
  EXPECT_EQ(c.friction_rows, 2);
  EXPECT_EQ(c.flags, 0u);
  EXPECT_NEAR(dot(c.tangent1, c.normal), 0, 1e-6f);
  EXPECT_NEAR(dot(c.tangent2, c.normal), 0, 1e-6f);
}

TEST_F(SphereQueries, SphereSphereEdgeCases) {
  struct Case {
    VECTOR3 p1;
    float r1;
    bool touching;
    VECTOR3 normal;
    float depth;
  };
  const Case cases[] = {
      {{0, 0, 0}, 1, true, {0, 0, 1}, 1.5f},  // coincident centres: the fallback axis, half the radii
      {{3, 0, 0}, 1, true, {-1, 0, 0}, 0},    // exactly touching
      {{3.001f, 0, 0}, 1, false, {}, 0},      // apart
      {{0, 2.9f, 0}, 0.5f, false, {}, 0},     // box test passes, distance fails
  };
  c_geom_sphere* s2 = sphere_at(b2, {0, 0, 0}, 2, 1);
  c_geom_sphere* s1 = sphere_at(b1, {0, 0, 0}, 1, 0);
  for (const Case& k : cases) {
    b1->position = k.p1;
    b1->moved();
    s1->set_radius(k.r1);
    world.begin_step();
    c_sphere_sphere_query& q = handler.queries().sphere_sphere;
    EXPECT_TRUE(q.collide(s1, s2, true)) << "the test always runs";
    EXPECT_EQ(q.get_contact_status(), k.touching) << k.p1.x << ", " << k.p1.y;
    EXPECT_EQ(world.get_num_contacts(), k.touching ? 1 : 0);
    if (!k.touching) continue;
    EXPECT_TRUE(Near(q.contact_normal, k.normal));
    EXPECT_FLOAT_EQ(q.contact_depth, k.depth);
  }
}

TEST_F(SphereQueries, PlaneIsOneSided) {
  c_geom_sphere* s = sphere_at(b1, {0, 0, 0}, 1, 0);
  c_geom_plane* plane = handler.create_plane({0, 2, 0}, 6, 0, 1);  // both halved: y = 3
  plane->set_body(b2);
  struct Case {
    float y;
    bool touching;
    float depth;
  };
  const Case cases[] = {{3.5f, true, 0.5f}, {4.0f, true, 0.0f}, {4.01f, false, 0}, {3.0f, false, 0}, {2.5f, false, 0}};
  for (const Case& k : cases) {
    b1->position = {1, k.y, 2};
    b1->moved();
    world.begin_step();
    c_sphere_plane_query& q = handler.queries().sphere_plane;
    q.collide(s, plane, true);
    EXPECT_EQ(q.get_contact_status(), k.touching) << "centre at y = " << k.y;
    if (!k.touching) continue;
    EXPECT_FLOAT_EQ(q.contact_depth, k.depth);
    EXPECT_TRUE(Near(q.contact_normal, {0, -1, 0}));
    EXPECT_TRUE(Near(q.contact_point, {1, 3, 2}));
    ASSERT_EQ(world.get_num_contacts(), 1);
    EXPECT_FLOAT_EQ(world.get_contact(0).anisotropy, 1.0f) << "the plane query writes no pair anisotropy";
  }
}

TEST_F(SphereQueries, CapsuleSideEndAndEndPoint) {
  c_geom_sphere* s = sphere_at(b1, {0, 0, 0}, 1, 0);
  c_geom_lss* capsule = handler.create_lss(2, 0.5f, 0, 1);  // segment y in [-2, 2]
  capsule->set_body(b2);
  struct Case {
    VECTOR3 centre;
    bool touching;
    VECTOR3 normal;
    VECTOR3 point;
    float depth;
  };
  const Case cases[] = {
      {{1.2f, 1, 0}, true, {-1, 0, 0}, {0.4f, 1, 0}, 0.15f},  // beside the side: k = 0.5 / 1.5
      {{0, 3.2f, 0}, true, {0, -1, 0}, {0, 2.4f, 0}, 0.15f},  // beyond the top end
      {{0, 2, 0}, true, {0, 0, 1}, {0, 2, 0}, 0.75f},         // on the end point: fallback normal
      {{1.6f, 0, 0}, false, {}, {}, 0},                       // too far from the side
      {{0, -3.6f, 0}, false, {}, {}, 0},                      // too far beyond the bottom end
  };
  for (const Case& k : cases) {
    b1->position = k.centre;
    b1->moved();
    world.begin_step();
    c_sphere_lss_query& q = handler.queries().sphere_lss;
    q.collide(s, capsule, true);
    EXPECT_EQ(q.get_contact_status(), k.touching) << k.centre.x << ", " << k.centre.y;
    if (!k.touching) continue;
    EXPECT_TRUE(Near(q.contact_normal, k.normal)) << k.centre.x << ", " << k.centre.y;
    EXPECT_TRUE(Near(q.contact_point, k.point)) << k.centre.x << ", " << k.centre.y;
    EXPECT_NEAR(q.contact_depth, k.depth, 1e-6f);
    EXPECT_EQ(world.get_num_contacts(), 1);
  }
}

TEST(AxisFallbackNormal, LargestComponentWithTiesToZThenY) {
  EXPECT_TRUE(Near(axis_fallback_normal({0, 0, 0}), {0, 0, 1}));
  EXPECT_TRUE(Near(axis_fallback_normal({1e-8f, 0, 0}), {-1, 0, 0}));
  EXPECT_TRUE(Near(axis_fallback_normal({0, -1e-8f, 1e-8f}), {0, 0, -1}));
  EXPECT_TRUE(Near(axis_fallback_normal({1e-8f, -1e-8f, 0}), {0, 1, 0}));
}

TEST_F(SphereQueries, DispatchPutsTheSphereFirst) {
  c_geom_sphere* s = sphere_at(b1, {0, 1.5f, 0}, 1, 0);
  c_geom_plane* plane = handler.create_plane({0, 1, 0}, 1, 0, 1);
  plane->set_body(b2);
  c_geom_lss* capsule = handler.create_lss(1, 0.5f, 0, 1);
  capsule->set_body(b2);
  c_body* b3 = world.create_dynamic_body();
  c_geom_sphere* other = sphere_at(b3, {1.5f, 1.5f, 0}, 1, 1);

  EXPECT_TRUE(collide_geoms(handler.queries(), plane, s));
  EXPECT_EQ(handler.queries().sphere_plane.geom1, s);
  EXPECT_TRUE(collide_geoms(handler.queries(), capsule, s));
  EXPECT_EQ(handler.queries().sphere_lss.geom1, s);
  EXPECT_TRUE(collide_geoms(handler.queries(), other, s));
  EXPECT_EQ(handler.queries().sphere_sphere.geom1, other) << "sphere-sphere keeps the pair's order";
  EXPECT_EQ(world.get_num_contacts(), 3);
  EXPECT_EQ(world.get_contact(2).body1, b3);
}

// The inline helpers the contact loops use must answer exactly as the
// shared ones: random vectors of every scale, plus zeros of both signs,
// tiny, huge, infinite and NaN components.
// The square root the fast path's contact making passes them.
struct c_lane_sqrt {
  float operator()(float x) const { return simd::sqrt_of(x); }
};

TEST(ContactMath, MatchesTheSharedHelpersBitForBit) {
  using phy_test::SameBits;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float specials[] = {0.0f, -0.0f, 1e-30f, -1e-8f, 1e-7f, 1.1920929e-7f, 1, -1, 3e19f, -3e38f, inf, -inf, nan};
  std::vector<VECTOR3> vectors;
  for (const float x : specials) {
    for (const float y : specials) vectors.push_back({x, y, specials[(vectors.size() * 7) % 13]});
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const float scale = std::ldexp(1.0f, static_cast<int>(rng() % 80) - 40);
    std::uniform_real_distribution<float> u(-scale, scale);
    vectors.push_back({u(rng), u(rng), u(rng)});
    if (i % 4 == 0) vectors.back().y = vectors.back().x;  // ties between components
  }
  for (const VECTOR3& v : vectors) {
    SCOPED_TRACE(::testing::Message() << v.x << ", " << v.y << ", " << v.z);
    ASSERT_TRUE(SameBits(contact_math::Unit(v), normalize(v)));
    ASSERT_TRUE(SameBits(contact_math::Unit<c_lane_sqrt>(v), normalize(v)));
    ASSERT_TRUE(SameBits(contact_math::LengthBy<c_lane_sqrt>(v), length(v)));
    ASSERT_TRUE(SameBits(simd::sqrt_of(std::fabs(v.x)), std::sqrt(std::fabs(v.x))));
    const float want = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    ASSERT_TRUE(SameBits(contact_math::LargestAbs(v), want));
    VECTOR3 t1, t2, w1, w2;
    contact_math::TangentBasis<c_lane_sqrt>(v, t1, t2);
    compute_tangent_basis(v, w1, w2);
    ASSERT_TRUE(SameBits(t1, w1, "t1"));
    ASSERT_TRUE(SameBits(t2, w2, "t2"));
  }
}

}  // namespace

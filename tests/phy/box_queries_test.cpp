// Box against plane, sphere and box: the closed-form tests, their records
// and their place in the dispatch; box-box against a plain separating-axis
// test on random pairs.
#include "phy/box_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "phy/collide.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/queries.h"
#include "phy/sphere_queries.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::AxisAngle;
using phy_test::Near;

class BoxQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_auto_sleep(0);
    handler.set_surface_pair(0, 1, {1, 0.25f, 0.5f, 0.7f});
  }
  c_body* body_at(const VECTOR3& p, const QUATERNION& q = {0, 0, 0, 1}) {
    c_body* b = world.create_dynamic_body();
    b->position = p;
    b->orientation = q;
    b->moved();
    return b;
  }
  c_geom_box* box_at(const VECTOR3& half, const VECTOR3& p, const QUATERNION& q = {0, 0, 0, 1}, uint32_t material = 0) {
    c_geom_box* g = handler.create_box(half, 0, material);
    g->set_body(body_at(p, q));
    return g;
  }
  c_geom_sphere* sphere_at(float r, const VECTOR3& p, uint32_t material = 1) {
    c_geom_sphere* g = handler.create_sphere(r, 0, material);
    g->set_body(body_at(p));
    return g;
  }
  // A plane on a still body at p turned by q, with local normal (0, 1, 0).
  c_geom_plane* plane_at(float distance, const VECTOR3& p, const QUATERNION& q = {0, 0, 0, 1}) {
    c_geom_plane* g = handler.create_plane({0, 1, 0}, distance, 0, 1);
    c_body* b = world.create_body();
    b->position = p;
    b->orientation = q;
    b->moved();
    g->set_body(b);
    return g;
  }
  std::vector<c_contact> contacts() const {
    std::vector<c_contact> out;
    for (int32_t i = 0; i < world.get_num_contacts(); ++i) out.push_back(world.get_contact(i));
    return out;
  }

  c_dynamic_system world;
  c_geom_handler handler;
};

// --- box against plane ---

TEST_F(BoxQueries, BoxPlaneMakesOneContactPerCornerBehindThePlane) {
  struct Case {
    const char* what;
    float centre_y;
    int contacts;
  };
  const Case cases[] = {
      {"bottom face 0.01 below", 0.49f, 4},
      {"above", 0.6f, 0},
      {"bottom face exactly on the plane (depth 0 does not count)", 0.5f, 0},
      {"sunk whole", -1.0f, 8},
  };
  for (const Case& k : cases) {
    world.begin_step();
    c_geom_plane* plane = plane_at(0, {0, 0, 0});
    c_geom_box* box = box_at({0.5f, 0.5f, 0.5f}, {2, k.centre_y, 3});
    c_box_plane_query& q = handler.queries().box_plane;
    EXPECT_TRUE(q.collide(box, plane, true)) << k.what;
    EXPECT_EQ(q.get_contact_status(), k.contacts > 0) << k.what;
    EXPECT_EQ(q.get_num_contacts(), 0) << "made inside collide";
    ASSERT_EQ(world.get_num_contacts(), k.contacts) << k.what;
    for (const c_contact& c : contacts()) {
      const VECTOR3 corner = add(c.offset1, box->get_body()->position);
      EXPECT_NEAR(std::fabs(corner.y - k.centre_y), 0.5f, 1e-6f) << k.what;
      EXPECT_NEAR(c.depth, -corner.y, 1e-6f) << k.what;
      EXPECT_TRUE(Near(c.normal, {0, -1, 0})) << k.what;
      EXPECT_TRUE(Near(c.offset2, corner)) << "offset2 from the plane's position (the origin)";
      EXPECT_EQ(c.geom1, box);
      EXPECT_EQ(c.geom2, plane);
      EXPECT_FLOAT_EQ(c.friction, 0.25f);
      EXPECT_FLOAT_EQ(c.anisotropy, 1.0f) << "not the pair's 0.5";
      EXPECT_FLOAT_EQ(c.restitution, 0.7f);
      EXPECT_EQ(c.friction_rows, 2);
      EXPECT_NEAR(dot(c.tangent1, c.normal), 0, 1e-6f);
      EXPECT_NEAR(dot(c.tangent2, c.normal), 0, 1e-6f);
    }
  }
}

TEST_F(BoxQueries, BoxPlaneWithoutContactMakingCountsOnly) {
  c_geom_plane* plane = plane_at(0, {0, 0, 0});
  c_geom_box* box = box_at({0.5f, 0.5f, 0.5f}, {0, 0.49f, 0});
  c_box_plane_query& q = handler.queries().box_plane;
  q.collide(box, plane, false);
  EXPECT_TRUE(q.get_contact_status());
  EXPECT_EQ(world.get_num_contacts(), 0);
}

// A tilted plane at a distance from its position: a box corner behind it by
// some depth and a sphere overlapping it by the same depth get the same
// normal and depth, whichever way the box is turned.
TEST_F(BoxQueries, TiltedPlaneWithDistanceMeasuresBoxesAsSpheres) {
  const QUATERNION tilt = AxisAngle({1, 0, 1}, 20);
  const VECTOR3 P{1, 2, -1};
  const float d = 0.3f, depth = 0.05f;
  c_geom_plane* plane = plane_at(d, P, tilt);
  const VECTOR3 n = rotate(tilt, {0, 1, 0});

  // The box's lowest corner (along n) is put depth behind the plane.
  const QUATERNION turn = AxisAngle({0.3f, 1, 0.2f}, 33);
  const VECTOR3 half{0.4f, 0.7f, 0.5f};
  const c_rotation R = rotation_of(turn);
  float lowest = FLT_MAX;
  for (int corner = 0; corner < 8; ++corner) {
    const VECTOR3 c =
        apply(R, {corner & 4 ? -half.x : half.x, corner & 2 ? -half.y : half.y, corner & 1 ? -half.z : half.z});
    lowest = std::min(lowest, dot(n, c));
  }
  const VECTOR3 centre = add(P, scale(n, d - depth - lowest));
  c_geom_box* box = box_at(half, centre, turn);
  handler.queries().box_plane.collide(box, plane, true);
  ASSERT_GE(world.get_num_contacts(), 1);
  c_contact box_contact = world.get_contact(0);
  for (const c_contact& c : contacts()) {
    if (c.depth > box_contact.depth) box_contact = c;
  }
  const int32_t box_contacts = world.get_num_contacts();

  const float r = 0.8f;
  c_geom_sphere* sphere = sphere_at(r, add(P, scale(n, d + r - depth)));
  handler.queries().sphere_plane.collide(sphere, plane, true);
  ASSERT_EQ(world.get_num_contacts(), box_contacts + 1);
  const c_contact sphere_contact = world.get_contact(box_contacts);

  EXPECT_NEAR(box_contact.depth, depth, 1e-5f);
  EXPECT_NEAR(sphere_contact.depth, depth, 1e-5f);
  EXPECT_TRUE(Near(box_contact.normal, scale(n, -1.0f)));
  EXPECT_TRUE(Near(box_contact.normal, sphere_contact.normal));
}

// --- box against sphere ---

TEST(BoxSphereContact, RegionsOfTheBox) {
  struct Case {
    const char* what;
    VECTOR3 centre;
    float r;
    bool touching;
    float depth;
    VECTOR3 normal;
    VECTOR3 point;
  };
  const float s2 = std::sqrt(0.5f), s3 = std::sqrt(1.0f / 3.0f);
  const float edge_depth = 1.0f - std::sqrt(0.5f);
  const Case cases[] = {
      {"face: 0.5 above the top", {0, 1.5f, 0}, 1, true, 0.5f, {0, 1, 0}, {0, 0.5f, 0}},
      {"face, below", {0.3f, -1.5f, 0.2f}, 1, true, 0.5f, {0, -1, 0}, {0.3f, -0.5f, 0.2f}},
      {"face, just touching", {0, 0, 2}, 1, true, 0, {0, 0, 1}, {0, 0, 1}},
      {"face, apart", {0, 2.5f, 0}, 1, false, 0, {}, {}},
      {"edge", {1.5f, 1.5f, 0}, 1, true, edge_depth, {s2, s2, 0}, {1 - s2 * edge_depth, 1 - s2 * edge_depth, 0}},
      {"edge, apart", {1.8f, 1.8f, 0}, 1, false, 0, {}, {}},
      {"corner, centre exactly on it", {1, 1, 1}, 0.5f, true, 0.5f, {s3, s3, s3}, {1, 1, 1}},
      {"corner, beyond", {-1.5f, 1.5f, -1.5f}, 1, true, 1 - std::sqrt(0.75f), {-s3, s3, -s3}, {}},
      {"centre inside: the largest ratio's face", {0.2f, 0.6f, 0.1f}, 0.3f, true, 0.7f, {0, 1, 0}, {0.2f, 0.3f, 0.1f}},
  };
  const c_rotation I = rotation_of({0, 0, 0, 1});
  for (const Case& k : cases) {
    float depth = -1;
    VECTOR3 normal{}, point{};
    const bool touching = box_sphere_contact({1, 1, 1}, I, {0, 0, 0}, k.r, k.centre, depth, normal, point);
    ASSERT_EQ(touching, k.touching) << k.what;
    if (!touching) continue;
    EXPECT_NEAR(depth, k.depth, 1e-6f) << k.what;
    EXPECT_TRUE(Near(normal, k.normal)) << k.what;
    if (k.point.x != 0 || k.point.y != 0 || k.point.z != 0) {
      EXPECT_TRUE(Near(point, k.point)) << k.what;
    }
    // The sphere's deepest point, unless the centre sits on the box's
    // surface (there the point is the centre).
    if (length(sub(point, k.centre)) > 1e-5f) {
      EXPECT_TRUE(Near(point, sub(k.centre, scale(normal, k.r)), 1e-5f)) << k.what;
    }
  }
}

TEST(BoxSphereContact, TurnedBoxUsesItsOwnAxes) {
  // Half extents (1, 2, 0.5) turned a quarter about z: local x points up.
  const c_rotation R = rotation_of(AxisAngle({0, 0, 1}, 90));
  float depth;
  VECTOR3 normal, point;
  ASSERT_TRUE(box_sphere_contact({1, 2, 0.5f}, R, {5, 0, 0}, 1, {5, 1.5f, 0}, depth, normal, point));
  EXPECT_NEAR(depth, 0.5f, 1e-6f);
  EXPECT_TRUE(Near(normal, {0, 1, 0}));
  EXPECT_FALSE(box_sphere_contact({1, 2, 0.5f}, R, {5, 0, 0}, 1, {5, 2.1f, 0}, depth, normal, point));
  ASSERT_TRUE(box_sphere_contact({1, 2, 0.5f}, R, {5, 0, 0}, 1, {7.5f, 0, 0}, depth, normal, point));
  EXPECT_NEAR(depth, 0.5f, 1e-6f) << "local y reaches 2 along world -x, +x";
  EXPECT_TRUE(Near(normal, {1, 0, 0}));
}

TEST_F(BoxQueries, BoxSphereRecordAndDispatchInEitherOrder) {
  c_geom_box* box = box_at({1, 1, 1}, {1, 2, 3});
  c_geom_sphere* sphere = sphere_at(1, {1, 3.5f, 3});
  c_collision_queries& queries = handler.queries();
  for (int order = 0; order < 2; ++order) {
    world.begin_step();
    const bool touched = order == 0 ? collide_geoms(queries, box, sphere) : collide_geoms(queries, sphere, box);
    EXPECT_TRUE(touched);
    EXPECT_EQ(queries.box_sphere.geom1, box) << "the box always goes first";
    EXPECT_EQ(queries.box_sphere.get_num_contacts(), 0) << "made inside collide";
    ASSERT_EQ(world.get_num_contacts(), 1);
    const c_contact& c = world.get_contact(0);
    EXPECT_EQ(c.geom1, box);
    EXPECT_EQ(c.body2, sphere->get_body());
    EXPECT_FLOAT_EQ(c.depth, 0.5f);
    EXPECT_TRUE(Near(c.normal, {0, 1, 0}));
    EXPECT_TRUE(Near(c.offset1, {0, 0.5f, 0}));
    EXPECT_TRUE(Near(c.offset2, {0, -1, 0}));
    EXPECT_FLOAT_EQ(c.anisotropy, 1.0f);
    EXPECT_EQ(c.friction_rows, 2);
  }
}

TEST_F(BoxQueries, WithoutABodyOnTheBoxNoRecordIsMade) {
  c_geom_box* box = handler.create_box({1, 1, 1}, 0, 0);  // free at the origin
  c_geom_sphere* sphere = sphere_at(1, {0, 1.5f, 0});
  c_geom_plane* plane = plane_at(0, {0, 0.5f, 0});
  c_geom_box* other = box_at({1, 1, 1}, {0, -1.5f, 0});
  c_collision_queries& queries = handler.queries();
  EXPECT_TRUE(collide_geoms(queries, box, sphere)) << "the touch is still seen";
  EXPECT_TRUE(collide_geoms(queries, box, plane));
  EXPECT_TRUE(collide_geoms(queries, box, other));
  EXPECT_EQ(world.get_num_contacts(), 0);
  // A missing second body counts as the origin.
  c_geom_sphere* loose = handler.create_sphere(1, 0, 1);
  loose->set_offset_position({0, -1.5f, 5});
  c_geom_box* held = box_at({1, 1, 1}, {0, -1, 5});
  EXPECT_TRUE(collide_geoms(queries, held, loose));
  ASSERT_EQ(world.get_num_contacts(), 1);
  EXPECT_TRUE(Near(world.get_contact(0).offset2, {0, -0.5f, 5})) << "the sphere's deepest point, from the origin";
}

// --- box against box ---

struct BoxPose {
  VECTOR3 p;
  c_rotation R;
  VECTOR3 half;
};

BoxPose Pose(const VECTOR3& p, const QUATERNION& q, const VECTOR3& half = {0.5f, 0.5f, 0.5f}) {
  return {p, rotation_of(q), half};
}

int32_t BoxBox(const BoxPose& a, const BoxPose& b, std::vector<c_box_contact>& out, int32_t* code = nullptr,
               float* depth = nullptr) {
  out.clear();
  c_box_box_axis axis;
  const int32_t n = box_box_contacts(a.p, a.R, a.half, b.p, b.R, b.half, 3, out, &axis);
  if (code != nullptr) *code = axis.code;
  if (depth != nullptr) *depth = axis.depth;
  return n;
}

TEST(BoxBoxContacts, CasesOfTheAxisSearch) {
  const QUATERNION none{0, 0, 0, 1};
  std::vector<c_box_contact> out;
  int32_t code = -1;

  // Face against face: four incident corners culled to three.
  ASSERT_EQ(BoxBox(Pose({0, 0, 0}, none), Pose({0.9f, 0, 0}, none), out, &code), 3);
  EXPECT_EQ(code, 1);
  for (const c_box_contact& c : out) {
    EXPECT_TRUE(Near(c.normal, {1, 0, 0}));
    EXPECT_NEAR(c.depth, 0.1f, 1e-6f);
    EXPECT_NEAR(c.position.x, 0.4f, 1e-6f);
    EXPECT_NEAR(std::fabs(c.position.y), 0.5f, 1e-6f);
    EXPECT_NEAR(std::fabs(c.position.z), 0.5f, 1e-6f);
  }
  EXPECT_EQ(BoxBox(Pose({0, 0, 0}, none), Pose({1.1f, 0, 0}, none), out, &code), 0);
  EXPECT_EQ(code, 0);

  // Box 2's face the reference (code 4): box 1's corners, moved onto that
  // face, so that the contacts lie on box 2 as for codes 1 to 3.
  ASSERT_EQ(BoxBox(Pose({0, 0, 0}, AxisAngle({0, 1, 0}, 5)), Pose({-0.9f, 0, 0}, none, {0.5f, 2, 2}), out, &code), 3);
  EXPECT_EQ(code, 4);
  for (const c_box_contact& c : out) {
    EXPECT_TRUE(Near(c.normal, {-1, 0, 0}));
    EXPECT_GT(c.depth, 0.0f);
    EXPECT_NEAR(c.position.x, -0.4f, 1e-6f) << "on box 2's face";
  }

  // Edge across edge: box 1's top edge along z, box 2's bottom edge along x.
  const BoxPose low = Pose({0, 0, 0}, AxisAngle({0, 0, 1}, 45));
  ASSERT_EQ(BoxBox(low, Pose({0, 1.4f, 0}, AxisAngle({1, 0, 0}, 45)), out, &code), 1);
  EXPECT_EQ(code, 13);
  EXPECT_TRUE(Near(out[0].normal, {0, 1, 0}));
  EXPECT_NEAR(out[0].depth, 0.01423f, 2e-5f);
  EXPECT_TRUE(Near(out[0].position, {0, 0.6929f, 0}, 1e-4f));
  EXPECT_EQ(BoxBox(low, Pose({0, 1.42f, 0}, AxisAngle({1, 0, 0}, 45)), out, &code), 0);

  // u_3 x v_1 is u_2 when v_1 = u_1: an edge axis equal to a face axis
  // never wins over it.
  ASSERT_GT(BoxBox(Pose({0, 0, 0}, none), Pose({0, 1.1f, 0}, AxisAngle({1, 0, 0}, 45)), out, &code), 0);
  EXPECT_EQ(code, 2);

  // A tilted incident face with two corners under the reference face: the
  // kept points only.
  const float tilt = 10.0f * 3.14159265f / 180.0f;
  const float below = 0.02f;
  const float centre_y = 1.0f - below + 0.5f * (std::cos(tilt) + std::sin(tilt));
  const int32_t n =
      BoxBox(Pose({0, 0, 0}, none, {1, 1, 1}), Pose({0, centre_y, 0}, AxisAngle({0, 0, 1}, 10)), out, &code);
  EXPECT_EQ(code, 2);
  ASSERT_EQ(n, 2);
  for (const c_box_contact& c : out) {
    EXPECT_NEAR(c.depth, below, 1e-5f);
    EXPECT_NEAR(c.position.y, 1 - below, 1e-5f);
  }
}

TEST(BoxBoxContacts, CullKeepsTheFirstPointAndSpreadsTheRest) {
  // A regular octagon: from point 2, three points a third of a turn apart.
  float xy[16];
  for (int i = 0; i < 8; ++i) {
    xy[2 * i] = std::cos(i * 3.14159265f / 4);
    xy[2 * i + 1] = std::sin(i * 3.14159265f / 4);
  }
  int32_t out[3];
  cull_points(8, xy, 3, 2, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 5) << "120 degrees on lies between 4 and 5, 5 nearer (225 vs 210)";
  EXPECT_EQ(out[2], 7) << "240 degrees on: 330, nearest 7 (315)";
  // Two points: the midpoint as centre, the other one chosen.
  const float two[4] = {0, 0, 1, 0};
  cull_points(2, two, 2, 1, out);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 0);
}

// The separation of two boxes along one axis, written plainly: the overlap
// of their projections (negative when apart along it).
float OverlapAlong(const BoxPose& a, const BoxPose& b, const VECTOR3& axis) {
  const float l = length(axis);
  const VECTOR3 n = scale(axis, 1.0f / l);
  auto radius = [&](const BoxPose& box) {
    float r = 0;
    const float h[3] = {box.half.x, box.half.y, box.half.z};
    for (int i = 0; i < 3; ++i) {
      const VECTOR3 col{box.R.r[0][i], box.R.r[1][i], box.R.r[2][i]};
      r += h[i] * std::fabs(dot(col, n));
    }
    return r;
  };
  return radius(a) + radius(b) - std::fabs(dot(sub(b.p, a.p), n));
}

bool InsideGrown(const BoxPose& box, const VECTOR3& point, float grow) {
  const VECTOR3 local = apply_transposed(box.R, sub(point, box.p));
  return std::fabs(local.x) <= box.half.x + grow && std::fabs(local.y) <= box.half.y + grow &&
         std::fabs(local.z) <= box.half.z + grow;
}

TEST(BoxBoxContacts, AgreeWithAPlainSeparatingAxisTestOnRandomPairs) {
  std::mt19937 rng(97);
  std::uniform_real_distribution<float> unit(-1, 1), size(0.2f, 1.5f), angle(0, 360);
  auto random_pose = [&](float spread) {
    const QUATERNION q = AxisAngle({unit(rng), unit(rng), unit(rng) + 0.01f}, angle(rng));
    return Pose({spread * unit(rng), spread * unit(rng), spread * unit(rng)}, q, {size(rng), size(rng), size(rng)});
  };
  constexpr float kShallow = 0.05f;
  int touching = 0, apart = 0, shallow = 0;
  std::vector<c_box_contact> out;
  for (int trial = 0; trial < 20000; ++trial) {
    const BoxPose a = random_pose(0.5f);
    const BoxPose b = random_pose(2.5f);
    // All fifteen axes, no early exit.
    VECTOR3 u[3], v[3];
    for (int i = 0; i < 3; ++i) {
      u[i] = {a.R.r[0][i], a.R.r[1][i], a.R.r[2][i]};
      v[i] = {b.R.r[0][i], b.R.r[1][i], b.R.r[2][i]};
    }
    std::vector<VECTOR3> axes(u, u + 3);
    axes.insert(axes.end(), v, v + 3);
    bool nearly_parallel = false;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const VECTOR3 e = cross(u[i], v[j]);
        if (length(e) < 0.05f) {
          nearly_parallel = true;  // the engine's slack decides there
          continue;
        }
        axes.push_back(e);
      }
    }
    if (nearly_parallel) continue;
    float least = FLT_MAX;
    for (const VECTOR3& axis : axes) least = std::min(least, OverlapAlong(a, b, axis));
    if (std::fabs(least) < 1e-3f) continue;  // too near exact touch to call

    int32_t code = 0;
    float depth = 0;
    const int32_t n = BoxBox(a, b, out, &code, &depth);
    const VECTOR3 centres = sub(b.p, a.p);
    ASSERT_EQ(n > 0, least > 0) << "trial " << trial << ", least penetration " << least << ", code " << code;
    if (n == 0) {
      ++apart;
      continue;
    }
    ++touching;
    const bool chosen_is_least = OverlapAlong(a, b, axes[code - 1]) <= least + 1e-4f;
    if (chosen_is_least && least <= kShallow) ++shallow;
    EXPECT_LE(n, 3);
    for (const c_box_contact& c : out) {
      EXPECT_GE(c.depth, -1e-6f);
      EXPECT_NEAR(length(c.normal), 1, 1e-5f);
      EXPECT_GE(dot(c.normal, centres), -1e-5f) << "trial " << trial << ": from box 1 toward box 2";
      // Of two edge pairs within the edge factor of each other the first is
      // taken, and the point on its lines need not lie on its edges: the
      // points are checked where the chosen axis is the least one.
      if (!chosen_is_least) continue;
      EXPECT_TRUE(InsideGrown(a, c.position, c.depth + 1e-4f)) << "trial " << trial << ", code " << code;
      EXPECT_TRUE(InsideGrown(b, c.position, c.depth + 1e-4f)) << "trial " << trial << ", code " << code;
    }
    // The axis's depth: never less than the least penetration, at most the
    // edge factor more, within the slack added to every |u_i . v_j| (four
    // terms of it over an axis at least 0.05 long).
    const float slack = 1e-5f * 4 * 1.5f / 0.05f;
    EXPECT_GE(depth, least - 1e-5f) << "trial " << trial << ", code " << code;
    EXPECT_LE(depth, 1.05f * (least + slack) + 1e-5f) << "trial " << trial << ", code " << code;
    for (const c_box_contact& c : out) EXPECT_LE(c.depth, depth + 1e-5f) << "trial " << trial;
  }
  EXPECT_GT(touching, 2000);
  EXPECT_GT(apart, 2000);
  EXPECT_GT(shallow, 200);
}

}  // namespace

// Box against triangle mesh: the separating-axis cases of one triangle, the
// clip and the repeat rule, the query's broad stage and records, and random
// boxes over a terrain against a plain overlap test.
#include "phy/box_mesh_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include "phy/collide.h"
#include "phy/collider.h"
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
using phy_test::AxisAngle;
using phy_test::Near;

const c_rotation kNoTurn = rotation_of({0, 0, 0, 1});

c_mesh_triangle Tri(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) { return {{a, b, c}}; }

// The eight corners of a box.
std::vector<VECTOR3> Corners(const VECTOR3& h, const c_rotation& R, const VECTOR3& centre) {
  std::vector<VECTOR3> out;
  for (int k = 0; k < 8; ++k) {
    out.push_back(add(centre, apply(R, {k & 4 ? -h.x : h.x, k & 2 ? -h.y : h.y, k & 1 ? -h.z : h.z})));
  }
  return out;
}

struct TriangleCase {
  const char* what;
  VECTOR3 half;
  QUATERNION turn;
  VECTOR3 centre;
  c_mesh_triangle tri;
};

// The large upward triangle under a unit cube, 0.0078125 into its bottom.
constexpr float kFloorY = -0.4921875f;
const c_mesh_triangle kFloor = Tri({-10, kFloorY, -10}, {-10, kFloorY, 30}, {30, kFloorY, -10});

TEST(BoxTriangleContacts, FaceAxisKeptAgainstEqualSeparations) {
  std::vector<c_box_triangle_contact> out;
  ASSERT_EQ(box_triangle_contacts({0.5f, 0.5f, 0.5f}, kNoTurn, {0, 0, 0}, kFloor, kNoTurn, {0, 0, 0}, out), 4);
  std::set<std::pair<float, float>> corners;
  for (const c_box_triangle_contact& c : out) {
    EXPECT_FLOAT_EQ(c.depth, 0.0078125f);
    EXPECT_TRUE(Near(c.normal, {0, -1, 0})) << "from the box into the mesh";
    EXPECT_FLOAT_EQ(c.position.y, kFloorY) << "in the triangle's plane";
    EXPECT_FLOAT_EQ(std::fabs(c.position.x), 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(c.position.z), 0.5f);
    corners.insert({c.position.x, c.position.z});
  }
  EXPECT_EQ(corners.size(), 4u) << "the square's four corners";

  // Placed by the mesh's own rotation and translation the same.
  const c_rotation turn = rotation_of(AxisAngle({0, 1, 0}, 90));
  const c_mesh_triangle local = Tri({-10, 0, 10}, {30, 0, 10}, {-10, 0, -30});  // kFloor turned back
  ASSERT_EQ(box_triangle_contacts({0.5f, 0.5f, 0.5f}, kNoTurn, {0, 0, 0}, local, turn, {0, kFloorY, 0}, out), 4);
  for (const c_box_triangle_contact& c : out) EXPECT_NEAR(c.depth, 0.0078125f, 1e-6f);
}

TEST(BoxTriangleContacts, TurnedCubeMeetsTheTriangleNormalAtItsLowestFace) {
  const VECTOR3 h{0.5f, 0.5f, 0.5f};
  const c_rotation R = rotation_of(AxisAngle({1, 0, 1}, 5));
  // Lowered until the highest corner of the lowest face is 0.002 under.
  std::vector<VECTOR3> corners = Corners(h, R, {0, 0, 0});
  std::sort(corners.begin(), corners.end(), [](const VECTOR3& a, const VECTOR3& b) { return a.y < b.y; });
  const float drop = kFloorY - 0.002f - corners[3].y;
  std::vector<c_box_triangle_contact> out;
  ASSERT_EQ(box_triangle_contacts(h, R, {0, drop, 0}, kFloor, kNoTurn, {0, 0, 0}, out), 4);
  for (const c_box_triangle_contact& c : out) {
    EXPECT_TRUE(Near(c.normal, {0, -1, 0}));
    // Each at a corner of the lowest face, its depth its own.
    bool at_corner = false;
    for (int k = 0; k < 4; ++k) at_corner |= Near(c.position, {corners[k].x, corners[k].y + drop, corners[k].z}, 1e-5f);
    EXPECT_TRUE(at_corner) << "(" << c.position.x << ", " << c.position.y << ", " << c.position.z << ")";
    EXPECT_NEAR(c.depth, kFloorY - c.position.y, 1e-6f);
  }
  EXPECT_GT(std::max_element(out.begin(), out.end(), [](auto& a, auto& b) { return a.depth < b.depth; })->depth -
                std::min_element(out.begin(), out.end(), [](auto& a, auto& b) { return a.depth < b.depth; })->depth,
            0.05f)
      << "the tilt gives each corner its own depth";
}

TEST(BoxTriangleContacts, Cases) {
  const float r2 = std::sqrt(0.5f);
  struct Case {
    const char* what;
    VECTOR3 half;
    c_rotation R;
    VECTOR3 centre;
    c_mesh_triangle tri;
    int count;
  };
  const Case cases[] = {
      {"wholly behind the plane", {0.5f, 0.5f, 0.5f}, kNoTurn, {0, -2, 0}, kFloor, 0},
      {"wholly in front", {0.5f, 0.5f, 0.5f}, kNoTurn, {0, 0.1f, 0}, kFloor, 0},
      {"beside the triangle", {0.5f, 0.5f, 0.5f}, kNoTurn, {40, 0, 40}, kFloor, 0},
      {"a small triangle into the top face: its two vertices inside",
       {2, 0.5f, 2},
       kNoTurn,
       {0, 0, 0},
       Tri({0, 0.4f, 0}, {0.3f, 0.45f, 0}, {0, 0.7f, 0.3f}),
       2},
      {"a box edge across a triangle edge",
       {0.5f, 0.5f, 0.5f},
       rotation_of(AxisAngle({0, 0, 1}, 45)),
       {0, 0, 0},
       Tri({-1, 0.69f, 0}, {1, 0.69f, 0}, {0, 2, 0}),
       1},
  };
  std::vector<c_box_triangle_contact> out;
  for (const Case& k : cases) {
    EXPECT_EQ(box_triangle_contacts(k.half, k.R, k.centre, k.tri, kNoTurn, {0, 0, 0}, out), k.count) << k.what;
  }
  // The small triangle: contacts at its vertices, depth from the face.
  box_triangle_contacts(cases[3].half, kNoTurn, {0, 0, 0}, cases[3].tri, kNoTurn, {0, 0, 0}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(Near(out[0].position, {0, 0.4f, 0}));
  EXPECT_NEAR(out[0].depth, 0.1f, 1e-6f);
  EXPECT_TRUE(Near(out[1].position, {0.3f, 0.45f, 0}));
  EXPECT_NEAR(out[1].depth, 0.05f, 1e-6f);
  EXPECT_TRUE(Near(out[0].normal, {0, 1, 0}));
  // The edges: on the box edge at the closest approach to the triangle's.
  box_triangle_contacts(cases[4].half, cases[4].R, {0, 0, 0}, cases[4].tri, kNoTurn, {0, 0, 0}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(Near(out[0].position, {0, r2, 0}, 1e-5f));
  EXPECT_TRUE(Near(out[0].normal, {0, 1, 0}, 1e-5f));
  EXPECT_NEAR(out[0].depth, r2 - 0.69f, 1e-5f);
}

TEST(BoxTriangleContacts, RepeatsMergeKeepingTheLargerDepth) {
  std::vector<c_box_triangle_contact> list;
  add_box_triangle_contact(list, {1, 2, 3}, {0, 1, 0}, 0.1f);
  add_box_triangle_contact(list, {1, 2, 3.0001f}, {0, 1, 0}, 0.2f);  // the same place
  add_box_triangle_contact(list, {1, 2, 3}, {0, -1, 0}, 0.05f);      // the opposite normal repeats too
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FLOAT_EQ(list[0].depth, 0.2f);
  add_box_triangle_contact(list, {1, 2, 3}, {1, 0, 0}, 0.1f);      // another normal
  add_box_triangle_contact(list, {1, 2, 3.01f}, {0, 1, 0}, 0.1f);  // another place
  EXPECT_EQ(list.size(), 3u);
}

TEST(ClipPolygon, KeepsTheSideInFrontOfThePlane) {
  const VECTOR3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  VECTOR3 out[6];
  // x >= 1: the right half, the walk starting at the edge from the last
  // point to the first.
  ASSERT_EQ(clip_polygon(square, 4, {1, 0, 0}, 1, out), 4);
  EXPECT_TRUE(Near(out[0], {1, 0, 0}));
  EXPECT_TRUE(Near(out[1], {2, 0, 0}));
  EXPECT_TRUE(Near(out[2], {2, 2, 0}));
  EXPECT_TRUE(Near(out[3], {1, 2, 0}));
  EXPECT_EQ(clip_polygon(square, 4, {1, 0, 0}, 3, out), 0) << "wholly behind";
  EXPECT_EQ(clip_polygon(square, 4, {1, 0, 0}, -1, out), 4) << "wholly in front";
  // A corner cut off: five points.
  EXPECT_EQ(clip_polygon(square, 4, {-1, -1, 0}, -3, out), 5);
}

// --- the query ---

class BoxMeshQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_auto_sleep(0);
    handler.set_surface_pair(0, 1, {1, 0.25f, 0.5f, 0.7f});
    mesh->make_triangle(kFloor.corner[0], kFloor.corner[1], kFloor.corner[2]);
    ASSERT_TRUE(mesh->build());
    floor = handler.create_mesh(mesh, 0, 1);
    floor->set_body(world.create_body());
  }
  c_geom_box* box_at(const VECTOR3& p, bool with_body = true) {
    c_geom_box* box = handler.create_box({0.5f, 0.5f, 0.5f}, 0, 0);
    if (with_body) {
      c_body* b = world.create_dynamic_body();
      b->position = p;
      b->moved();
      box->set_body(b);
    } else {
      box->set_offset_position(p);
    }
    return box;
  }

  c_dynamic_system world;
  c_geom_handler handler;
  util::smartPtr<c_mesh> mesh{new c_mesh()};
  c_geom_mesh* floor = nullptr;
};

TEST_F(BoxMeshQuery, RecordsInEitherOrderTakeTheNormalUnchanged) {
  c_geom_box* box = box_at({0, 0, 0});
  c_collision_queries& queries = handler.queries();
  for (int order = 0; order < 2; ++order) {
    world.begin_step();
    EXPECT_TRUE(order == 0 ? collide_geoms(queries, box, floor) : collide_geoms(queries, floor, box));
    EXPECT_EQ(queries.box_mesh.geom1, box);
    EXPECT_EQ(queries.box_mesh.collider, handler.default_mesh_box) << "no dedicated wrapper: the handler's";
    EXPECT_TRUE(queries.box_mesh.triangles.empty()) << "emptied by the contact making";
    ASSERT_EQ(world.get_num_contacts(), 4);
    for (int32_t i = 0; i < 4; ++i) {
      const c_contact& c = world.get_contact(i);
      EXPECT_EQ(c.geom1, box);
      EXPECT_EQ(c.geom2, floor);
      EXPECT_EQ(c.body2, floor->get_body());
      EXPECT_FLOAT_EQ(c.depth, 0.0078125f);
      EXPECT_TRUE(Near(c.normal, {0, -1, 0}));
      EXPECT_TRUE(Near(c.offset1, {c.offset1.x, kFloorY, c.offset1.z}));
      EXPECT_TRUE(Near(c.offset2, c.offset1)) << "both bodies at the origin";
      EXPECT_FLOAT_EQ(c.friction, 0.25f);
      EXPECT_FLOAT_EQ(c.anisotropy, 1.0f);
      EXPECT_FLOAT_EQ(c.restitution, 0.7f);
      EXPECT_EQ(c.friction_rows, 2);
      EXPECT_NEAR(dot(c.tangent1, c.normal), 0, 1e-6f);
    }
  }
  EXPECT_EQ(queries.box_mesh.get_num_contacts(), 0) << "nothing left over";
}

TEST_F(BoxMeshQuery, WrapperChoiceAndWhatCannotRun) {
  c_geom_box* box = box_at({0, 0, 0});
  c_box_mesh_query& q = handler.queries().box_mesh;
  // A wrapper dedicated to this pair is taken, with its settings applied.
  c_collider_mesh_box own;
  own.partner = box;
  own.settings.first_contact = true;
  floor->collider = &own;
  EXPECT_TRUE(q.collide(box, floor, true));
  EXPECT_EQ(q.collider, &own);
  EXPECT_TRUE(own.collider.FirstContactEnabled());
  EXPECT_EQ(own.get_touched().size(), 1u);
  // Bound to another geom: the shared one.
  own.partner = floor;
  q.collide(box, floor, true);
  EXPECT_EQ(q.collider, handler.default_mesh_box);
  floor->collider = nullptr;

  // No mesh data: false, no touch.
  c_geom_mesh* empty = handler.create_mesh(util::smartPtr<c_mesh>(), 0, 1);
  EXPECT_FALSE(q.collide(box, empty, true));
  EXPECT_FALSE(q.get_contact_status());
  // Apart: the collider ran, no touch.
  c_geom_box* far = box_at({0, 5, 0});
  EXPECT_FALSE(q.collide(far, floor, true));
  EXPECT_TRUE(q.is_collided());
  EXPECT_FALSE(q.get_contact_status());
}

TEST_F(BoxMeshQuery, WithoutABodyNoContactAndNoTouch) {
  c_geom_box* box = box_at({0, 0, 0}, false);
  c_box_mesh_query& q = handler.queries().box_mesh;
  world.begin_step();
  EXPECT_TRUE(q.collide(box, floor, true)) << "the collider ran and touched";
  EXPECT_FALSE(q.get_contact_status());
  EXPECT_FALSE(collide_geoms(handler.queries(), box, floor));
  EXPECT_EQ(world.get_num_contacts(), 0);
}

TEST(BoxMeshRepeats, PointsSharedByNeighbouringTrianglesComeOnce) {
  // A flat cube 0.01 into a grid whose vertex lies under its centre: every
  // triangle around that vertex reports it, and each grid line under the
  // box the points where it leaves the box.
  c_dynamic_system world;
  c_geom_handler handler;
  util::smartPtr<c_mesh> grid(new c_mesh());
  grid->make_grid(2, 2, 1, 1, {0, -0.49f, 0});
  ASSERT_TRUE(grid->build());
  c_geom_mesh* field = handler.create_mesh(grid, 0, 0);
  field->set_body(world.create_body());
  c_geom_box* box = handler.create_box({0.5f, 0.5f, 0.5f}, 0, 0);
  box->set_body(world.create_dynamic_body());
  c_box_mesh_query& q = handler.queries().box_mesh;
  ASSERT_TRUE(q.collide(box, field, true));
  const std::vector<uint32_t>& touched = q.collider->get_touched();
  ASSERT_GE(touched.size(), 6u);

  // What the triangles give one by one, and its distinct points.
  std::vector<c_box_triangle_contact> each, distinct, out;
  for (const uint32_t t : touched) {
    c_mesh_triangle tri;
    grid->get_triangle(t, tri.corner);
    box_triangle_contacts({0.5f, 0.5f, 0.5f}, kNoTurn, {0, 0, 0}, tri, kNoTurn, {0, 0, 0}, out);
    each.insert(each.end(), out.begin(), out.end());
  }
  for (const c_box_triangle_contact& c : each) {
    const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const c_box_triangle_contact& d) {
      return length(sub(d.position, c.position)) < 1e-4f;
    });
    if (!seen) distinct.push_back(c);
  }
  ASSERT_GT(each.size(), distinct.size()) << "the triangles do share points";
  ASSERT_EQ(world.get_num_contacts(), static_cast<int32_t>(distinct.size()));
  for (const c_box_triangle_contact& d : distinct) {
    int found = 0;
    for (int32_t k = 0; k < world.get_num_contacts(); ++k) {
      const c_contact& c = world.get_contact(k);
      if (length(sub(add(c.offset1, box->get_body()->position), d.position)) < 1e-4f) ++found;
    }
    EXPECT_EQ(found, 1) << "(" << d.position.x << ", " << d.position.z << ")";
  }
  for (int32_t k = 0; k < world.get_num_contacts(); ++k) EXPECT_NEAR(world.get_contact(k).depth, 0.01f, 1e-5f);
}

// --- random boxes over a terrain ---

// The overlap of a box and a triangle along an axis, written plainly: the
// shorter push that parts their projections (negative when apart along it).
float TriangleOverlapAlong(const std::vector<VECTOR3>& box, const VECTOR3 (&tri)[3], const VECTOR3& axis) {
  const VECTOR3 n = normalize(axis);
  float blo = FLT_MAX, bhi = -FLT_MAX, tlo = FLT_MAX, thi = -FLT_MAX;
  for (const VECTOR3& p : box) {
    blo = std::min(blo, dot(n, p));
    bhi = std::max(bhi, dot(n, p));
  }
  for (const VECTOR3& p : tri) {
    tlo = std::min(tlo, dot(n, p));
    thi = std::max(thi, dot(n, p));
  }
  return std::min(bhi - tlo, thi - blo);
}

TEST(BoxMeshTerrain, RandomBoxesAgreeWithAPlainOverlapTest) {
  c_dynamic_system world;
  c_geom_handler handler;
  util::smartPtr<c_mesh> terrain{new c_mesh()};
  std::srand(98);
  terrain->make_terrain(6, 1.5f, 6, 8, 8, 2, {0, -0.75f, 0});
  ASSERT_TRUE(terrain->build());
  c_geom_mesh* field = handler.create_mesh(terrain, 1, 0);
  c_body* ground = world.create_body();
  ground->position = {0.5f, -0.2f, 0.3f};
  ground->orientation = AxisAngle({0, 1, 0}, 20);
  ground->moved();
  field->set_body(ground);
  const c_matrix4& placed = field->get_world_matrix();
  const c_rotation Rm{{{placed.m[0][0], placed.m[0][1], placed.m[0][2]},
                       {placed.m[1][0], placed.m[1][1], placed.m[1][2]},
                       {placed.m[2][0], placed.m[2][1], placed.m[2][2]}}};
  const VECTOR3 tm{placed.m[0][3], placed.m[1][3], placed.m[2][3]};
  const uint32_t triangles = static_cast<uint32_t>(terrain->triangles.size());

  std::mt19937 rng(98);
  std::uniform_real_distribution<float> unit(-1, 1), size(0.1f, 0.8f), angle(0, 360);
  constexpr float kMargin = 1e-3f;
  int touching = 0, apart = 0, edge_points = 0, edge_points_inside = 0;
  std::vector<c_box_triangle_contact> out;
  c_box_mesh_query& query = handler.queries().box_mesh;
  for (int trial = 0; trial < 300; ++trial) {
    const VECTOR3 h{size(rng), size(rng), size(rng)};
    const QUATERNION q = AxisAngle({unit(rng), unit(rng), unit(rng) + 0.01f}, angle(rng));
    const c_rotation Rb = rotation_of(q);
    const VECTOR3 cb{4 * unit(rng), 0.5f + 0.6f * unit(rng), 4 * unit(rng)};
    const std::vector<VECTOR3> box = Corners(h, Rb, cb);
    VECTOR3 u[3];
    for (int i = 0; i < 3; ++i) u[i] = {Rb.r[0][i], Rb.r[1][i], Rb.r[2][i]};

    // The broad stage of the query, for the box at this pose.
    c_geom_box* geom = handler.create_box(h, 2, 0);
    c_body* body = world.create_dynamic_body();
    body->position = cb;
    body->orientation = q;
    body->moved();
    geom->set_body(body);
    world.begin_step();
    query.collide(geom, field, true);
    const std::vector<uint32_t>& touched = query.collider->get_touched();

    for (uint32_t t = 0; t < triangles; ++t) {
      c_mesh_triangle local;
      terrain->get_triangle(t, local.corner);
      VECTOR3 tri[3];
      for (int k = 0; k < 3; ++k) tri[k] = add(apply(Rm, local.corner[k]), tm);
      // Thirteen axes, no early exit; edges too nearly parallel are left out.
      std::vector<VECTOR3> axes(u, u + 3);
      const VECTOR3 normal = cross(sub(tri[1], tri[0]), sub(tri[2], tri[0]));
      axes.push_back(normal);
      for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
          const VECTOR3 e = cross(u[i], sub(tri[(k + 1) % 3], tri[k]));
          if (length(e) > 1e-3f * length(sub(tri[(k + 1) % 3], tri[k]))) axes.push_back(e);
        }
      }
      float least = FLT_MAX;
      for (const VECTOR3& axis : axes) least = std::min(least, TriangleOverlapAlong(box, tri, axis));
      bool behind = true;  // every corner behind the triangle's plane
      for (const VECTOR3& p : box) behind = behind && dot(normalize(normal), sub(p, tri[0])) < -kMargin;
      if (std::fabs(least) < kMargin) continue;

      int32_t code = 0;
      const int32_t n = box_triangle_contacts(h, Rb, cb, local, Rm, tm, out, &code);
      if (least < 0 || behind) {
        EXPECT_EQ(n, 0) << "trial " << trial << ", triangle " << t << ", least " << least;
        ++apart;
        continue;
      }
      ++touching;
      EXPECT_GT(n, 0) << "trial " << trial << ", triangle " << t << ", least " << least;
      EXPECT_TRUE(std::binary_search(touched.begin(), touched.end(), t))
          << "trial " << trial << ": the broad stage missed triangle " << t;
      for (const c_box_triangle_contact& c : out) {
        EXPECT_GE(c.depth, 0.0f);
        const VECTOR3 at = apply_transposed(Rb, sub(c.position, cb));
        const float lx = std::fabs(at.x) - h.x, ly = std::fabs(at.y) - h.y, lz = std::fabs(at.z) - h.z;
        if (code < 5) {
          const float grow = c.depth + 1e-4f;
          EXPECT_TRUE(lx <= grow && ly <= grow && lz <= grow) << "trial " << trial << ", triangle " << t;
          continue;
        }
        // Two edges: the point lies on the line of the box's edge, which
        // holds it within the box only where the edges themselves cross.
        const int b = (code - 5) / 3;
        const float off[3] = {lx, ly, lz};
        for (int i = 0; i < 3; ++i) {
          if (i == b) continue;
          EXPECT_NEAR(off[i], 0, 1e-4f) << "trial " << trial << ", triangle " << t;
        }
        ++edge_points;
        if (off[b] <= c.depth + 1e-4f) ++edge_points_inside;
      }
    }
    handler.destroy_geom(geom);
  }
  EXPECT_GT(touching, 300);
  EXPECT_GT(apart, 1000);
  EXPECT_GT(edge_points, 20);
  EXPECT_GT(edge_points_inside, edge_points * 3 / 4) << "mostly the edges do cross";
}

}  // namespace

#include <gtest/gtest.h>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/geom_kinds.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::AxisAngle;
using phy_test::Near;

class Placement : public ::testing::Test {
 protected:
  c_dynamic_system world;
  c_body* body = world.create_dynamic_body();
  c_geom_sphere geom{0.5f};
};

TEST_F(Placement, RotatedBodyWithOffsetGivesWorldPosition) {
  body->position = {1, 2, 3};
  body->orientation = AxisAngle({0, 1, 0}, 90);
  body->moved();
  geom.set_offset_position({1, 0, 0});
  geom.set_body(body);
  EXPECT_TRUE(Near(geom.get_position(), {1, 2, 2})) << "body position plus (0, 0, -1)";

  const c_matrix4& m = geom.get_world_matrix();
  EXPECT_TRUE(Near({m.m[0][3], m.m[1][3], m.m[2][3]}, {1, 2, 2}));
  EXPECT_TRUE(Near(transform_point(m, {0, 0, 1}), {2, 2, 2})) << "the geom's z axis turns into world x";
  EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
  EXPECT_TRUE(Near(transform_point(geom.get_inverse_world_matrix(), {2, 2, 2}), {0, 0, 1}));
}

TEST_F(Placement, OffsetOrientationAppliesBeforeTheBodys) {
  body->orientation = AxisAngle({0, 0, 1}, 90);
  body->moved();
  geom.set_offset_orientation(AxisAngle({1, 0, 0}, 90));
  geom.set_body(body);
  // x stays x under the offset, then turns into y; y turns into z, then stays.
  const c_matrix4& m = geom.get_world_matrix();
  EXPECT_TRUE(Near(transform_point(m, {1, 0, 0}), {0, 1, 0}));
  EXPECT_TRUE(Near(transform_point(m, {0, 1, 0}), {0, 0, 1}));
}

TEST_F(Placement, NothingRecomputedWithoutTokenChange) {
  geom.set_body(body);
  geom.update_all();
  const float* box = geom.get_box();
  EXPECT_FALSE(geom.is_box_stale());

  // A write without a new state token is invisible to every cache.
  body->position = {5, 0, 0};
  EXPECT_FALSE(geom.is_box_stale());
  EXPECT_TRUE(Near(geom.get_position(), {0, 0, 0}));
  EXPECT_FLOAT_EQ(geom.get_world_matrix().m[0][3], 0.0f);
  EXPECT_FLOAT_EQ(geom.get_inverse_world_matrix().m[0][3], 0.0f);
  EXPECT_FLOAT_EQ(geom.get_box()[0], -0.5f);

  body->moved();
  EXPECT_TRUE(geom.is_box_stale());
  EXPECT_TRUE(Near(geom.get_position(), {5, 0, 0}));
  EXPECT_FLOAT_EQ(geom.get_world_matrix().m[0][3], 5.0f);
  EXPECT_FLOAT_EQ(geom.get_inverse_world_matrix().m[0][3], -5.0f);
  EXPECT_EQ(geom.get_box(), box) << "the box lives in the geom";
  EXPECT_FLOAT_EQ(box[0], 4.5f);
  EXPECT_TRUE(geom.pose_token == body->state_token);
}

TEST_F(Placement, EachCacheFollowsItsOwnToken) {
  geom.set_body(body);
  geom.get_position();  // pose current, matrices not yet
  EXPECT_FALSE(geom.matrix_token == geom.pose_token);
  body->position = {1, 0, 0};
  body->moved();
  EXPECT_FLOAT_EQ(geom.get_world_matrix().m[0][3], 1.0f) << "a stale pose is refreshed before the matrix";
  EXPECT_TRUE(geom.matrix_token == body->state_token);
  EXPECT_FALSE(geom.inverse_token == body->state_token);
}

// An offset changed while the body stays put still moves the geom: the
// matrices and the box follow it, whichever setter changed it.
TEST_F(Placement, OffsetChangedOnAStillBodyReachesEveryCache) {
  struct Case {
    const char* name;
    void (*change)(c_geom_sphere&);
    VECTOR3 origin;  // where the geom's own origin lands afterwards
    VECTOR3 x_tip;   // and where its (1, 0, 0)
  };
  const Case cases[] = {
      {"set position",
       [](c_geom_sphere& g) {
         g.set_offset_position({0, 3, 0});
       },
       {1, 3, 0},
       {1, 2, 0}},
      {"clear position", [](c_geom_sphere& g) { g.clear_offset_position(); }, {1, 0, 0}, {1, -1, 0}},
      {"set orientation",
       [](c_geom_sphere& g) {
         g.set_offset_orientation(AxisAngle({0, 0, 1}, 90));
       },
       {1, 0, 2},
       {1, 1, 2}},
      {"clear orientation", [](c_geom_sphere& g) { g.clear_offset_orientation(); }, {1, 0, 2}, {2, 0, 2}},
  };
  for (const Case& c : cases) {
    c_geom_sphere g{0.5f};
    g.set_offset_position({0, 0, 2});
    g.set_offset_orientation(AxisAngle({0, 0, 1}, -90));
    body->position = {1, 0, 0};
    body->moved();
    g.set_body(body);
    g.update_all();  // every cache current for the old offset
    g.get_box();
    c.change(g);
    const c_matrix4& m = g.get_world_matrix();
    EXPECT_TRUE(Near({m.m[0][3], m.m[1][3], m.m[2][3]}, c.origin)) << c.name;
    EXPECT_TRUE(Near(transform_point(m, {1, 0, 0}), c.x_tip)) << c.name;
    EXPECT_TRUE(Near(transform_point(g.get_inverse_world_matrix(), c.origin), {0, 0, 0})) << c.name;
    EXPECT_FLOAT_EQ(g.get_box()[0], c.origin.x - 0.5f) << c.name;
    EXPECT_FLOAT_EQ(g.get_box()[4], c.origin.y + 0.5f) << c.name;
    EXPECT_FLOAT_EQ(g.get_box()[5], c.origin.z + 0.5f) << c.name;
  }
}

TEST(FreeGeom, OffsetIsWorldPoseAndChangesMarkTheBoxStale) {
  c_geom_sphere geom(1);
  geom.set_offset_position({3, 0, 0});
  EXPECT_TRUE(Near(geom.get_position(), {3, 0, 0}));
  geom.update_all();
  EXPECT_FALSE(geom.is_box_stale());
  geom.set_offset_position({0, 4, 0});
  EXPECT_TRUE(geom.is_box_stale());
  EXPECT_FLOAT_EQ(geom.get_world_matrix().m[1][3], 4.0f);
  EXPECT_FLOAT_EQ(geom.get_box()[4], 5.0f);
}

TEST(FreeGeom, NewGeomHasFourDistinctTokens) {
  c_geom_box geom({1, 1, 1});
  EXPECT_FALSE(geom.box_token == geom.pose_token);
  EXPECT_FALSE(geom.pose_token == geom.matrix_token);
  EXPECT_FALSE(geom.matrix_token == geom.inverse_token);
  EXPECT_FALSE(geom.box_token == geom.inverse_token);
  EXPECT_TRUE(geom.is_box_stale());
}

TEST(FreeGeom, ZeroOffsetKeepsFlagUntilCleared) {
  c_geom_sphere geom(1);
  EXPECT_EQ(geom.is_offset_position_zero(), 1);
  geom.set_offset_position({0, 0, 0});
  EXPECT_EQ(geom.is_offset_position_zero(), 0);
  geom.update_all();
  geom.clear_offset_position();
  EXPECT_EQ(geom.is_offset_position_zero(), 1);
  EXPECT_TRUE(geom.is_box_stale());

  geom.update_all();
  geom.clear_offset_position();  // already clear: no change marked
  EXPECT_FALSE(geom.is_box_stale());

  geom.set_offset_orientation({0, 0, 1, 1});  // stored as given
  EXPECT_EQ(geom.is_offset_orientation_identity(), 0);
  EXPECT_FLOAT_EQ(geom.get_offset_orientation().w, 1.0f);
  geom.clear_offset_orientation();
  EXPECT_EQ(geom.is_offset_orientation_identity(), 1);
  EXPECT_FLOAT_EQ(geom.get_offset_orientation().z, 0.0f);
}

TEST_F(Placement, IdentityFlagTakesBodyOrientationWhateverTheOffsetHolds) {
  body->orientation = AxisAngle({0, 1, 0}, 90);
  body->moved();
  geom.offset_orientation = AxisAngle({1, 0, 0}, 45);  // direct write; the flag stays 1
  geom.set_body(body);
  const QUATERNION& q = geom.get_orientation();
  EXPECT_FLOAT_EQ(q.y, body->orientation.y);
  EXPECT_FLOAT_EQ(q.w, body->orientation.w);
  EXPECT_FLOAT_EQ(q.x, 0.0f);
}

TEST_F(Placement, DetachMakesEveryCacheStaleAndLeavesGeomAtOffset) {
  body->position = {10, 0, 0};
  body->moved();
  geom.set_offset_position({1, 0, 0});
  geom.set_body(body);
  geom.update_all();
  EXPECT_FLOAT_EQ(geom.get_box()[0], 10.5f);
  ASSERT_EQ(body->geoms.count(&geom), 1u);

  geom.set_body(nullptr);
  EXPECT_EQ(body->geoms.count(&geom), 0u);
  EXPECT_TRUE(geom.is_box_stale());
  EXPECT_FALSE(geom.matrix_token == geom.pose_token);
  EXPECT_FALSE(geom.inverse_token == geom.pose_token);
  EXPECT_TRUE(Near(geom.get_position(), {1, 0, 0}));
  EXPECT_FLOAT_EQ(geom.get_world_matrix().m[0][3], 1.0f);
  EXPECT_FLOAT_EQ(geom.get_box()[0], 0.5f);
}

TEST_F(Placement, SettingSameBodyTwiceKeepsOneEntry) {
  geom.set_body(body);
  geom.set_body(body);
  EXPECT_EQ(body->geoms.size(), 1u);
  EXPECT_EQ(geom.get_body(), body);
}

TEST_F(Placement, DestroyedGeomLeavesItsBody) {
  {
    c_geom_box temporary({1, 1, 1});
    temporary.set_body(body);
    geom.set_body(body);
    EXPECT_EQ(body->geoms.size(), 2u);
  }
  EXPECT_EQ(body->geoms.size(), 1u);
  EXPECT_EQ(*body->geoms.begin(), &geom);
}

TEST_F(Placement, GeomsOfABodyAreWalkedInCreationOrder) {
  // Allocate out of order in memory: the set must still follow creation.
  auto* later = new c_geom_sphere(1);
  auto* earlier_on_stack = &geom;
  later->set_body(body);
  earlier_on_stack->set_body(body);
  ASSERT_EQ(body->geoms.size(), 2u);
  EXPECT_EQ(*body->geoms.begin(), earlier_on_stack);
  delete later;
}

TEST_F(Placement, RemovedBodyLeavesGeomFreeStandingAtItsOffset) {
  body->position = {7, 0, 0};
  body->moved();
  geom.set_offset_position({0, 1, 0});
  geom.set_body(body);
  geom.update_all();
  world.remove_dynamic_body(0);
  EXPECT_EQ(geom.get_body(), nullptr);
  EXPECT_TRUE(Near(geom.get_position(), {0, 1, 0}));
  EXPECT_FLOAT_EQ(geom.get_world_matrix().m[0][3], 0.0f) << "the matrix must not keep the body's pose";
  EXPECT_FLOAT_EQ(geom.get_box()[1], 0.5f);
}

TEST_F(Placement, ClearedWorldLeavesGeomFreeStanding) {
  geom.set_body(body);
  world.clear();
  EXPECT_EQ(geom.get_body(), nullptr);
  geom.set_body(nullptr);  // must not touch the freed body
  EXPECT_TRUE(Near(geom.get_position(), {0, 0, 0}));
}

TEST_F(Placement, LocalMotionTurnsWithTheGeom) {
  body->orientation = AxisAngle({0, 0, 1}, 90);
  body->moved();
  geom.set_body(body);
  geom.set_local_motion({0, 0, 2}, {1, 0, 0});
  EXPECT_TRUE(Near(geom.get_local_angular_velocity(), {0, 0, 2}));
  EXPECT_TRUE(Near(geom.get_world_angular_velocity(), {0, 0, 2}));
  // (1, 0, 0) x (0, 0, 2) = (0, -2, 0), turned by 90 degrees about z.
  EXPECT_TRUE(Near(geom.get_world_point_velocity(), {2, 0, 0}));
}

}  // namespace

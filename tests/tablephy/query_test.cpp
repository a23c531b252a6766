#include <gtest/gtest.h>

#include "phy/mesh.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;

// A grid at y = 0 whose texture coordinates are the vertices' x and z, and
// a sphere of radius 1 at (0, 5, 0), both table geometry.
class RayTest : public ::testing::Test {
 protected:
  RayTest() {
    phy::c_mesh* grid = MakeGrid(10);
    field.positions = grid->vertices;
    for (const VECTOR3& p : grid->vertices) {
      field.uvs.push_back(p.x);
      field.uvs.push_back(p.z);
    }
    for (const phy::c_index_triple& t : grid->triangles) field.indices.insert(field.indices.end(), t.i, t.i + 3);
    field.name = "field";
    mesh = new GeomObject(&world, "field", PHY_OBJECT_STATIC, grid, field.mesh());
    sphere = new GeomObject(&world, "bumper", PHY_OBJECT_STATIC, 1.0f, {0, 5, 0});
    ball = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);  // group 2: never hit
    ball->setPosition({3, 2, 3});
  }
  FakeMesh field;
  XPhysis world;
  GeomObject* mesh;
  GeomObject* sphere;
  XPhysis_Ball* ball;
};

TEST_F(RayTest, TheNearerOfSphereAndMeshWins) {
  VECTOR3 normal{9, 9, 9}, point{9, 9, 9};
  EXPECT_EQ(world.rayCast({0, 10, 0}, {0, -10, 0}, &normal, &point, nullptr), sphere);
  EXPECT_TRUE(Near(normal, {0, 1, 0}));
  EXPECT_TRUE(Near(point, {0, 6, 0}, 1e-4f));

  float uv[2] = {9, 9};
  EXPECT_EQ(world.rayCast({2.5f, 10, -1.5f}, {2.5f, -10, -1.5f}, &normal, &point, uv), mesh);
  EXPECT_TRUE(Near(point, {2.5f, 0, -1.5f}, 1e-4f));
  EXPECT_NEAR(std::fabs(normal.y), 1.0f, 1e-5f);
  EXPECT_NEAR(uv[0], 2.5f, 1e-4f);
  EXPECT_NEAR(uv[1], -1.5f, 1e-4f);

  // Through the ball (group 2) onto the grid.
  EXPECT_EQ(world.rayCast({3, 10, 3}, {3, -10, 3}, nullptr, nullptr, nullptr), mesh);
}

TEST_F(RayTest, AMissWritesNothing) {
  VECTOR3 normal{9, 9, 9}, point{9, 9, 9};
  float uv[2] = {9, 9};
  EXPECT_EQ(world.rayCast({-20, 10, 0}, {-20, -10, 0}, &normal, &point, uv), nullptr);
  // Too short to reach either.
  EXPECT_EQ(world.rayCast({0, 10, 0}, {0, 8, 0}, &normal, &point, uv), nullptr);
  // Away from both: the sphere lies behind the start.
  EXPECT_EQ(world.rayCast({0, 7, 0}, {0, 20, 0}, &normal, &point, uv), nullptr);
  EXPECT_TRUE(Near(normal, {9, 9, 9}, 0));
  EXPECT_TRUE(Near(point, {9, 9, 9}, 0));
  EXPECT_EQ(uv[0], 9.0f);
}

TEST_F(RayTest, TheTexturedCastSkipsMeshesWithoutATexture) {
  EXPECT_EQ(world.rayCastTextured({2, 10, 2}, {2, -10, 2}, nullptr, nullptr, nullptr), nullptr);
  field.setTexture0(true);
  EXPECT_EQ(world.rayCastTextured({2, 10, 2}, {2, -10, 2}, nullptr, nullptr, nullptr), mesh);
  // Spheres are tested all the same.
  EXPECT_EQ(world.rayCastTextured({0, 10, 0}, {0, -10, 0}, nullptr, nullptr, nullptr), sphere);
}

TEST(SphereQueryTest, AnswersTheLastTouchingMeshAndSkipsThePlayfield) {
  FakeMesh a, b, playfield, detector, far;
  a.name = "wall_a";
  b.name = "wall_b";
  playfield.name = "main_playfield";
  detector.name = "gate_sensor";
  far.name = "wall_far";
  XPhysis world;
  auto* first = new GeomObject(&world, "a", PHY_OBJECT_STATIC, MakeGrid(2), a.mesh());
  auto* second = new GeomObject(&world, "b", PHY_OBJECT_STATIC, MakeGrid(2, 0.5f), b.mesh());
  new GeomObject(&world, "p", PHY_OBJECT_STATIC, MakeGrid(2, 0.2f), playfield.mesh());
  new GeomObject(&world, "d", PHY_OBJECT_DETECTOR_INVISIBLE, MakeGrid(2, 0.3f), detector.mesh());
  new GeomObject(&world, "f", PHY_OBJECT_STATIC, MakeGrid(2, 0, 50), far.mesh());

  EXPECT_EQ(world.findMeshesInSphere({0, 0.4f, 0}, 1.0f), second);
  EXPECT_EQ(world.findMeshesInSphere({0, -0.5f, 0}, 0.7f), first);
  EXPECT_EQ(world.findMeshesInSphere({0, 10, 0}, 1.0f), nullptr);
  // The temporary geoms are gone.
  EXPECT_EQ(world.getGeomHandler()->get_num_geoms(), 5);
}

}  // namespace

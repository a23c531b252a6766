#include "phy/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "phy/body.h"
#include "phy/geom_mesh.h"
#include "phy/joint_kinds.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_joint.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;

TEST(SplitScaleTest, ScaleTimesRigidGivesTheMatrixBack) {
  const MATRIX4 m = Scaling(2, 0.5f, 3) * Rigid(40, {1, 2, 3});
  MATRIX4 scale, rigid;
  splitScale(m, scale, rigid);
  EXPECT_TRUE(MatrixNear(scale, Scaling(2, 0.5f, 3)));
  EXPECT_TRUE(MatrixNear(rigid, Rigid(40, {1, 2, 3})));
  EXPECT_TRUE(MatrixNear(scale * rigid, m));
}

class MeshTest : public ::testing::Test {
 protected:
  XPhysis world;
};

TEST_F(MeshTest, AStaticMeshCarriesItsScaleInTheVerticesAndItsPlacementInTheGeom) {
  FakeMesh mesh;
  MakeBoxMesh(mesh, {-1, 0, -1}, {1, 1, 1}, 5);
  mesh.local = Scaling(2, 1, 1) * Rigid(30, {1, 2, 3});
  mesh.parent = Rigid(0, {0, 0, 10});
  mesh.settings.Material = "fem";
  auto* object = mesh.make<XPhysis_Mesh>(world, "wall", PHY_OBJECT_STATIC);

  ASSERT_EQ(object->getCollisionPositions().size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    const VECTOR3 p = mesh.positions[i];
    EXPECT_TRUE(Near(object->getCollisionPositions()[i], {2 * p.x, p.y, p.z})) << "vertex " << i;
  }
  EXPECT_EQ(object->getCollisionIndices().front(), 0);  // indices from the mesh's first vertex
  EXPECT_EQ(object->getCollisionTriangles(), 12);
  EXPECT_EQ(object->getCollisionVertices(), 8);

  const MATRIX4 rigid = Rigid(30, {1, 2, 13});
  MATRIX4 geomMatrix;
  object->getGeomMatrix(geomMatrix);
  EXPECT_TRUE(MatrixNear(geomMatrix, rigid, 1e-5f));
  object->storeTransform();
  MATRIX4 drawn;
  object->getMatrix(drawn);
  EXPECT_TRUE(MatrixNear(drawn, mesh.local * mesh.parent, 1e-5f));

  const phy::i_geom_placeable* geom = object->getGeom();
  EXPECT_EQ(geom->group, 1u);
  EXPECT_EQ(geom->collide_mask, 6u);
  EXPECT_EQ(geom->material, 1u);
  EXPECT_EQ(geom->sensor, 0);
  EXPECT_NE(geom->type & phy::kGeomReportFlag, 0u);
  EXPECT_TRUE(object->getJoints().empty());
  EXPECT_TRUE(Near(object->getReferencePoint(), {1, 2, 13}, 1e-5f));
}

TEST_F(MeshTest, AnInvisibleDetectorDetectsWithoutContacts) {
  FakeMesh mesh;
  MakeBoxMesh(mesh, {-1, 0, -1}, {1, 1, 1});
  auto* object = mesh.make<XPhysis_Mesh>(world, "sensor", PHY_OBJECT_DETECTOR_INVISIBLE);
  EXPECT_EQ(object->getGeom()->sensor, 1);
}

TEST_F(MeshTest, AnInvisibleDynamicMeshGetsNoCollider) {
  FakeMesh mesh;
  MakeBoxMesh(mesh, {-1, 0, -1}, {1, 1, 1});
  mesh.settings.Physics = 2;
  testing::internal::CaptureStdout();
  auto* object = mesh.make<XPhysis_Mesh>(world, "ghost", PHY_OBJECT_DYNAMICS_INVISIBLE);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FIX ME: g_pObj->l_pPhySettings.Physics : 2\n");
  EXPECT_EQ(object->getGeom(), nullptr);
}

TEST_F(MeshTest, AFlipperGetsAHingeAtTheFrontAndAFlipperRecord) {
  FakeMesh mesh;
  MakeBoxMesh(mesh, {0, 0, -0.5f}, {6, 1, 0.5f});
  mesh.settings.Device = 4;
  mesh.settings.Physics = 1;
  mesh.settings.Mass = 0.5f;
  mesh.settings.Limit = 1;
  mesh.settings.Max = 50;
  mesh.local = Rigid(0, {10, 0, 20});
  auto* flipper = mesh.make<XPhysis_Mesh>(world, "flipper_left", PHY_OBJECT_DYNAMICS);

  ASSERT_EQ(flipper->getJoints().size(), 1u);
  auto* joint = dynamic_cast<XPhysis_Joint*>(flipper->getJoints().front());
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint->getKind(), PHY_JOINT_HINGE);
  ASSERT_NE(dynamic_cast<phy::c_joint_hinge*>(joint->getEngineJoint()), nullptr);
  EXPECT_EQ(joint->getOther(), world.getEmptyObject());
  EXPECT_EQ(world.getRegistry()->getLeftFlippers().size(), 1u);
  EXPECT_EQ(world.getRegistry()->getLeftFlippers().front()->flipper, flipper);
  EXPECT_TRUE(world.getRegistry()->getRightFlippers().empty());

  // Pivot at the placement: the body stays where the mesh's origin is.
  EXPECT_TRUE(Near(flipper->getJointAnchor(), {10, 0, 20}));
  EXPECT_TRUE(Near(flipper->getBody()->position, {10, 0, 20}));
  EXPECT_FLOAT_EQ(flipper->getBody()->mass, 0.5f);
  EXPECT_FLOAT_EQ(flipper->getBody()->inertia, 0.5f * 0.90000004f);
  EXPECT_EQ(mesh.physics(), flipper);

  delete flipper;
  EXPECT_TRUE(world.getRegistry()->getLeftFlippers().empty());
}

TEST_F(MeshTest, ASpinnerTurnsAboutAPivotBelowItsOrigin) {
  FakeMesh mesh;
  MakeBoxMesh(mesh, {-2, -1, -0.1f}, {2, 1, 0.1f});
  mesh.settings.Device = 17;
  mesh.settings.Mass = 1;
  mesh.local = Rigid(90, {5, 3, 7});
  auto* spinner = mesh.make<XPhysis_Mesh>(world, "spinner", PHY_OBJECT_DYNAMICS);
  EXPECT_TRUE(Near(spinner->getBody()->position, {5, 2.6f, 7}, 1e-5f));
  // The geom is moved back: the triangles stay where the mesh is.
  MATRIX4 geomMatrix;
  spinner->getGeomMatrix(geomMatrix);
  EXPECT_TRUE(MatrixNear(geomMatrix, Rigid(90, {5, 3, 7}), 1e-5f));
  EXPECT_TRUE(Near(spinner->getJointAnchor(), {5, 3, 7}, 1e-5f));
  // Its spin axis is the mesh's x axis in the world.
  EXPECT_TRUE(Near(spinner->getSpinAxis(), {0, 0, -1}, 1e-5f));
}

TEST_F(MeshTest, ABallJointPartPivotsAtItsCentroidUnlessItHasNoArea) {
  FakeMesh mesh;
  MakeBoxMesh(mesh, {0, 0, 0}, {4, 2, 2});
  mesh.settings.Device = 15;
  mesh.settings.Mass = 1;
  mesh.local = Rigid(0, {1, 1, 1});
  auto* part = mesh.make<XPhysis_Mesh>(world, "gate", PHY_OBJECT_DYNAMICS);
  EXPECT_TRUE(Near(part->getBody()->position, {3, 2, 2}, 1e-5f));

  // Every triangle degenerate: no centre, the pivot stays (no NaN).
  FakeMesh flat;
  flat.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  flat.indices = {0, 1, 2, 0, 2, 1};
  flat.settings.Device = 22;
  flat.settings.Mass = 1;
  flat.local = Rigid(0, {4, 5, 6});
  auto* degenerate = flat.make<XPhysis_Mesh>(world, "sliver", PHY_OBJECT_DYNAMICS);
  const VECTOR3 p = degenerate->getBody()->position;
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_TRUE(Near(p, {4, 5, 6}));
}

TEST_F(MeshTest, AMeshWithoutTrianglesIsReportedAndGetsNoGeom) {
  FakeMesh empty;
  auto* object = empty.make<XPhysis_Mesh>(world, "nothing", PHY_OBJECT_STATIC);
  EXPECT_EQ(object->getGeom(), nullptr);
}

TEST_F(MeshTest, DestructionLeavesTheEngineMeshWithoutTheArrays) {
  FakeMesh mesh;
  MakeBoxMesh(mesh, {-1, 0, -1}, {1, 1, 1});
  auto* object = mesh.make<XPhysis_Mesh>(world, "wall", PHY_OBJECT_STATIC);
  zqv::util::smartPtr<phy::c_mesh> engineMesh(static_cast<phy::c_geom_mesh*>(object->getGeom())->get_mesh());
  delete object;
  EXPECT_FALSE(engineMesh->vertex_source.is_set());
  EXPECT_FALSE(engineMesh->triangle_source.is_set());
  EXPECT_EQ(mesh.physics(), nullptr);
}

TEST_F(MeshTest, MeshesBuildEveryKindThroughTheFactory) {
  struct Case {
    int32_t device, physics;
    int32_t shape, kind;
  };
  for (const Case& c :
       {Case{25, 0, PHY_SHAPE_BOX, PHY_OBJECT_STATIC}, Case{26, 1, PHY_SHAPE_BALL, PHY_OBJECT_DYNAMICS},
        Case{27, 4, PHY_SHAPE_PLANE, PHY_OBJECT_KINEMATICS}, Case{16, 1, PHY_SHAPE_MESH, PHY_OBJECT_DYNAMICS},
        Case{33, 3, PHY_SHAPE_MESH, PHY_OBJECT_DETECTOR_VISIBLE},
        Case{11, 3, PHY_SHAPE_MESH, PHY_OBJECT_DETECTOR_INVISIBLE}}) {
    FakeMesh mesh;
    MakeBoxMesh(mesh, {-1, -1, -1}, {1, 1, 1});
    mesh.name = "piece" + std::to_string(c.device);
    mesh.settings.Device = c.device;
    mesh.settings.Physics = c.physics;
    mesh.settings.Mass = 1;
    mesh.settings.Material = "wood";
    mesh.local = Rigid(0, {1, 2, 3});
    mesh.mesh()->RecreatePhysics(&world);
    BPhysis_Object* object = mesh.physics();
    ASSERT_NE(object, nullptr) << "device " << c.device;
    EXPECT_EQ(object->getShape(), c.shape) << "device " << c.device;
    EXPECT_EQ(object->getPhysicsType(), c.kind) << "device " << c.device;
    EXPECT_EQ(object->getName(), mesh.name);
    EXPECT_EQ(object->getMaterialName(), "wood");
    EXPECT_EQ(object->getMesh(), mesh.mesh());
    EXPECT_TRUE(world.containsObject(object));
  }
  // Every object went with its mesh.
  EXPECT_EQ(world.getObjectList().size(), 1u);  // the anchor
}

TEST_F(MeshTest, TheTableWorldTurnsDynamicSensorsIntoDetectors) {
  world.setDetectorConversion(1);
  FakeMesh mesh;
  MakeBoxMesh(mesh, {-1, -1, -1}, {1, 1, 1});
  mesh.settings.Device = 6;
  mesh.settings.Physics = 1;
  mesh.mesh()->RecreatePhysics(&world);
  ASSERT_NE(mesh.physics(), nullptr);
  EXPECT_EQ(mesh.physics()->getPhysicsType(), PHY_OBJECT_DETECTOR_INVISIBLE);
  EXPECT_EQ(mesh.mesh()->l_pPhySettings.Physics, 3);
}

}  // namespace

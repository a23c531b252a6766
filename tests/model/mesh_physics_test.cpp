#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mesh_fixture.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace zqv {
// The test's stand-ins for the table physics' world and objects.
class BPhysis {
 public:
  int32_t detectorConversion = 0;
};
class BPhysis_Object {
 public:
  MESH_PHYSICS_SHAPE shape;
  PHY_OBJECT_TYPE kind;
  std::string name;
  cMesh* mesh;
  MATRIX4 matrix;
  std::string material;
  int stored = 0;
  int notified = 0;
};
}  // namespace zqv

namespace {

// Records what the mesh asks of the table physics.
class RecordingFactory : public iMeshPhysicsFactory {
 public:
  std::vector<std::unique_ptr<BPhysis_Object>> made;
  int deleted = 0;
  MATRIX4 nextMatrix = Translation(1, 2, 3);

  BPhysis_Object* Create(MESH_PHYSICS_SHAPE shape, BPhysis*, const std::string& name, PHY_OBJECT_TYPE kind,
                         cMesh* mesh) override {
    auto object = std::make_unique<BPhysis_Object>();
    object->shape = shape;
    object->kind = kind;
    object->name = name;
    object->mesh = mesh;
    object->matrix = nextMatrix;
    made.push_back(std::move(object));
    return made.back().get();
  }
  int32_t GetDetectorConversion(BPhysis* world) override { return world->detectorConversion; }
  void Delete(BPhysis_Object* object) override {
    ++deleted;
    object->mesh = nullptr;
  }
  void GetMatrix(BPhysis_Object* object, MATRIX4* out) override { *out = object->matrix; }
  void StoreTransform(BPhysis_Object* object) override { ++object->stored; }
  void SetMaterial(BPhysis_Object* object, const std::string& name) override { object->material = name; }
  void Notify(BPhysis_Object* object) override { ++object->notified; }
};

struct PhysicsFixture : testing::Test {
  RecordingFactory factory;
  BPhysis world;
  void SetUp() override { SetMeshPhysicsFactory(&factory); }
  void TearDown() override { SetMeshPhysicsFactory(nullptr); }

  std::unique_ptr<cMesh> Triangle(const char* name = "piece") {
    auto mesh = MakeMesh({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2});
    mesh->Name = name;
    return mesh;
  }
};

TEST_F(PhysicsFixture, ModesAndDevicesChooseKindAndShape) {
  struct Case {
    int32_t physics;
    int32_t device;
    int32_t tableFlag;
    bool built;
    MESH_PHYSICS_SHAPE shape;
    PHY_OBJECT_TYPE kind;
    int32_t physicsAfter;
  };
  const Case cases[] = {
      {0, 27, 0, true, MESH_PHYSICS_PLANE, PHY_OBJECT_STATIC, 0},
      {1, 25, 0, true, MESH_PHYSICS_BOX, PHY_OBJECT_DYNAMICS, 1},
      {2, 26, 0, true, MESH_PHYSICS_BALL, PHY_OBJECT_DYNAMICS_INVISIBLE, 2},
      {3, 33, 0, true, MESH_PHYSICS_MESH, PHY_OBJECT_DETECTOR_VISIBLE, 3},
      {3, 10, 0, true, MESH_PHYSICS_MESH, PHY_OBJECT_DETECTOR_VISIBLE, 3},
      {3, 11, 0, true, MESH_PHYSICS_MESH, PHY_OBJECT_DETECTOR_INVISIBLE, 3},
      {3, 6, 0, true, MESH_PHYSICS_MESH, PHY_OBJECT_DETECTOR_INVISIBLE, 3},
      {4, 0, 0, true, MESH_PHYSICS_MESH, PHY_OBJECT_KINEMATICS, 4},
      {5, 25, 0, false, MESH_PHYSICS_MESH, PHY_OBJECT_STATIC, 5},
      {6, 25, 0, false, MESH_PHYSICS_MESH, PHY_OBJECT_STATIC, 6},
      // The table's world makes dynamic meshes of device 6 detectors, for good.
      {1, 6, 1, true, MESH_PHYSICS_MESH, PHY_OBJECT_DETECTOR_INVISIBLE, 3},
      {1, 6, 0, true, MESH_PHYSICS_MESH, PHY_OBJECT_DYNAMICS, 1},
      {1, 7, 1, true, MESH_PHYSICS_MESH, PHY_OBJECT_DYNAMICS, 1},
      {2, 6, 1, true, MESH_PHYSICS_MESH, PHY_OBJECT_DYNAMICS_INVISIBLE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("physics " + std::to_string(c.physics) + " device " + std::to_string(c.device) + " table " +
                 std::to_string(c.tableFlag));
    factory.made.clear();
    world.detectorConversion = c.tableFlag;
    auto mesh = Triangle();
    mesh->l_pPhySettings.Physics = c.physics;
    mesh->l_pPhySettings.Device = c.device;
    mesh->l_pPhySettings.Material = "rubber";
    mesh->RecreatePhysics(&world);
    EXPECT_EQ(mesh->l_pPhySettings.Physics, c.physicsAfter);
    if (!c.built) {
      EXPECT_TRUE(factory.made.empty());
      EXPECT_EQ(mesh->GetPhysics(), nullptr);
      EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->TransformMode), 1);
      continue;
    }
    ASSERT_EQ(factory.made.size(), 1u);
    BPhysis_Object* object = factory.made[0].get();
    EXPECT_EQ(mesh->GetPhysics(), object);
    EXPECT_EQ(object->shape, c.shape);
    EXPECT_EQ(object->kind, c.kind);
    EXPECT_EQ(object->name, "piece");
    EXPECT_EQ(object->mesh, mesh.get());
    EXPECT_EQ(object->material, "rubber");
    EXPECT_EQ(object->stored, 1);
    EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->TransformMode), -1);
    ExpectMatrixNear(mesh->RenderState->ModelMatrix, Translation(1, 2, 3), 0, "model matrix from the object");
    EXPECT_EQ(mesh->BoundsDirty, 1);
  }
}

TEST_F(PhysicsFixture, UnknownModeIsLoggedAndBuiltAsDynamics) {
  LogCapture log(LOG_FATAL);
  auto mesh = Triangle();
  mesh->l_pPhySettings.Physics = 9;
  mesh->RecreatePhysics(&world);
  ASSERT_EQ(factory.made.size(), 1u);
  EXPECT_EQ(factory.made[0]->kind, PHY_OBJECT_DYNAMICS);
  EXPECT_NE(log.Take().find("FIX ME! switch(l_pPhySettings.Physics)"), std::string::npos);
}

TEST_F(PhysicsFixture, SecondBuildIsRefusedAndLogged) {
  LogCapture log(LOG_FATAL);
  auto mesh = Triangle();
  mesh->RecreatePhysics(&world);
  BPhysis_Object* first = mesh->GetPhysics();
  mesh->RecreatePhysics(&world);
  EXPECT_EQ(factory.made.size(), 1u);
  EXPECT_EQ(mesh->GetPhysics(), first);
  EXPECT_NE(log.Take().find("Error: Re-CreatePhy"), std::string::npos);
}

TEST_F(PhysicsFixture, EmptyBuffersBuildNothingMissingOnesDo) {
  auto empty = MakeMesh({Vertex(0, 0, 0)}, {});
  empty->RecreatePhysics(&world);
  EXPECT_EQ(empty->GetPhysics(), nullptr);

  cMesh bufferless(nullptr, 0);
  bufferless.RecreatePhysics(&world);
  EXPECT_NE(bufferless.GetPhysics(), nullptr);
}

TEST_F(PhysicsFixture, ReleaseNotifySetAndDestruction) {
  auto mesh = Triangle();
  mesh->NotifyPhysics();  // nothing to notify
  mesh->RecreatePhysics(&world);
  BPhysis_Object* object = mesh->GetPhysics();
  mesh->NotifyPhysics();
  EXPECT_EQ(object->notified, 1);
  mesh->ReleasePhysics();
  EXPECT_EQ(factory.deleted, 1);
  EXPECT_EQ(mesh->GetPhysics(), nullptr);
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->TransformMode), 1);
  mesh->ReleasePhysics();
  EXPECT_EQ(factory.deleted, 1);

  // SetPhysics neither deletes nor changes the mode.
  mesh->SetPhysics(object);
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->TransformMode), 1);
  mesh->SetPhysics(nullptr);
  EXPECT_EQ(factory.deleted, 1);

  mesh->RecreatePhysics(&world);
  mesh.reset();
  EXPECT_EQ(factory.deleted, 2) << "the destructor deletes the object";
}

TEST_F(PhysicsFixture, WithoutARegisteredFactoryNothingIsBuilt) {
  SetMeshPhysicsFactory(nullptr);
  auto mesh = Triangle();
  mesh->RecreatePhysics(&world);
  EXPECT_EQ(mesh->GetPhysics(), nullptr);
}

TEST_F(PhysicsFixture, PlainSyncCopiesTheObjectMatrix) {
  auto mesh = Triangle();
  mesh->RecreatePhysics(&world);
  mesh->UpdateBounds();
  mesh->GetPhysics()->matrix = RotationZ(0.001f) * Translation(0.001f, 0, 0);
  mesh->SyncWithPhysics(false);
  ExpectMatrixNear(mesh->RenderState->ModelMatrix, mesh->GetPhysics()->matrix, 0, "any change is copied");
  EXPECT_EQ(mesh->BoundsDirty, 1);
}

TEST_F(PhysicsFixture, ThresholdedSyncLeavesSmallChanges) {
  // A turn about z whose quaternion difference sums to 0.01: angle 0.02.
  const MATRIX4 start = Translation(1, 2, 3);
  struct Case {
    const char* name;
    float angle;
    float move;
    bool rotationCopied;
    bool translationCopied;
  };
  const Case cases[] = {
      {"small turn, move 0.04", 0.02f, 0.04f, false, false},
      {"small turn, move 0.06", 0.02f, 0.06f, false, true},
      {"turn of 0.04, no move", 0.04f, 0.0f, true, false},
      {"both large", 0.1f, 1.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    factory.nextMatrix = start;
    auto mesh = Triangle();
    mesh->RecreatePhysics(&world);
    mesh->UpdateBounds();
    const MATRIX4 target = RotationZ(c.angle) * Translation(1 + c.move, 2, 3);
    mesh->GetPhysics()->matrix = target;
    mesh->SyncWithPhysics(true);
    const MATRIX4& model = mesh->RenderState->ModelMatrix;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(model.m[i], (c.rotationCopied ? target : start).m[i]) << i;
    for (int i = 12; i < 16; ++i) EXPECT_EQ(model.m[i], (c.translationCopied ? target : start).m[i]) << i;
    EXPECT_EQ(mesh->BoundsDirty, 0) << "the thresholded sync leaves the bounds flag";
  }
}

// A mesh in mode 6 follows another mesh's physics with its local offset.
struct FollowFixture : PhysicsFixture {
  cObjectEntry* object = new cObjectEntry();
  cMesh* target = nullptr;
  cMesh* follower = nullptr;

  void SetUp() override {
    PhysicsFixture::SetUp();
    target = new cMesh(object, 0);
    target->Name = "flipper";
    target->SetLocalMatrix(Translation(5, 0, 0));
    follower = new cMesh(object, 1);
    follower->Name = "cover";
    follower->SetLocalMatrix(Translation(7, 0, 0));  // 2 units to the right
    follower->l_pPhySettings.Physics = MESH_PHYSICS_COPY;
    follower->FollowMesh = "flipper";
    target->Next = follower;
    object->SetFirstMesh(target);
    object->RebuildMeshIndex();
    target->RecreatePhysics(&world);
    follower->RecreatePhysics(&world);
  }
  void TearDown() override {
    delete object;
    PhysicsFixture::TearDown();
  }
};

TEST_F(FollowFixture, FollowerKeepsItsOffsetFromTheTarget) {
  ASSERT_EQ(follower->GetPhysics(), nullptr) << "mode 6 builds nothing";
  target->GetPhysics()->matrix = RotationZ(0.5f) * Translation(10, 20, 30);
  follower->UpdateBounds();
  follower->SyncWithPhysics(false);
  ExpectMatrixNear(follower->RenderState->ModelMatrix, RotationZ(0.5f) * Translation(12, 20, 30), 1e-6f,
                   "target's physics matrix moved 2 to the right");
  EXPECT_EQ(sMeshRenderState::Read(follower->RenderState->TransformMode), -1) << "the target's mode";
  EXPECT_EQ(follower->BoundsDirty, 1);

  // Thresholded: the target is synchronised first and its model matrix used.
  target->GetPhysics()->matrix = Translation(0, 0, 0);
  follower->SyncWithPhysics(true);
  ExpectMatrixNear(target->RenderState->ModelMatrix, Translation(0, 0, 0), 1e-6f, "target synchronised");
  ExpectVectorNear({follower->RenderState->ModelMatrix.m[12], follower->RenderState->ModelMatrix.m[13],
                    follower->RenderState->ModelMatrix.m[14]},
                   {2, 0, 0}, 1e-6f, "follower");
}

TEST_F(FollowFixture, FollowingAcrossObjectsAndMissingTargets) {
  cXKernel* kernel = GetKernel();
  cManObject objects;
  kernel->m_manObject = &objects;
  cObjectEntry* registered = nullptr;
  ASSERT_TRUE(objects.BeginLoad("table", registered, MANAGER_STATIC, [](cObjectEntry*) { return false; }));
  registered = object;
  objects.FinishLoad("", "table", registered, MANAGER_STATIC, 0, false);
  object = nullptr;  // the manager owns it now

  cMesh stranger(nullptr, 0);
  stranger.l_pPhySettings.Physics = MESH_PHYSICS_COPY;
  stranger.FollowMesh = "flipper";
  stranger.FollowObject = "table";
  target->GetPhysics()->matrix = Translation(0, 4, 0);
  stranger.SyncWithPhysics(false);
  ExpectVectorNear({stranger.RenderState->ModelMatrix.m[12], stranger.RenderState->ModelMatrix.m[13], 0}, {-5, 4, 0},
                   1e-6f, "offset from the target's local translation");

  struct Case {
    const char* object;
    const char* mesh;
  };
  const Case missing[] = {{"nowhere", "flipper"}, {"table", "nothing"}, {"table", "cover"}, {"table", ""}};
  for (const Case& c : missing) {
    SCOPED_TRACE(std::string(c.object) + "/" + c.mesh);
    cMesh lost(nullptr, 0);
    lost.l_pPhySettings.Physics = MESH_PHYSICS_COPY;
    lost.FollowObject = c.object;
    lost.FollowMesh = c.mesh;
    lost.UpdateBounds();
    lost.SyncWithPhysics(false);
    ExpectMatrixNear(lost.RenderState->ModelMatrix, Identity(), 0, "unchanged");
    EXPECT_EQ(lost.BoundsDirty, 0);
  }
  kernel->m_manObject = nullptr;
}

}  // namespace

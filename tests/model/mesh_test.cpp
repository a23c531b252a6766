#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "mesh_fixture.h"
#include "model/bone_weights.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "shader_device.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace {

// The process kernel with a render device that draws through shaders (on a
// recording GL, no context) and a shader manager holding "standard".
struct ShaderDeviceFixture : testing::Test {
  std::unique_ptr<ShaderDeviceScope> scope;
  cShader* standard = nullptr;

  void SetUp() override {
    scope = std::make_unique<ShaderDeviceScope>();
    cManShader* shaders = GetKernel()->m_manShader;
    cShader* entry = nullptr;
    ASSERT_TRUE(shaders->BeginLoad("standard", entry, MANAGER_STATIC, [](cShader*) { return false; }));
    entry = new cShader();
    shaders->FinishLoad("shader/", "standard", entry, MANAGER_STATIC, 0, false);
    standard = entry;
  }
  void TearDown() override { scope.reset(); }
};

TEST_F(ShaderDeviceFixture, NewMeshIsDrawnPlainlyWithTheStandardShader) {
  {
    cMesh mesh(nullptr, 4);
    const sMeshRenderState& s = *mesh.RenderState;
    // Visible, textured, opaque, culls clockwise, writes and tests depth with lequal.
    const int32_t expected[17] = {1, 1, 0, 0, 0, 0, 0, 255, 1, 4, 0, 1, 0, 1, 3, 1, 0};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(sMeshRenderState::Read(s.*kRenderWords[i]), expected[i]) << "word " << i;
    EXPECT_EQ(mesh.GetShader(), standard);
    EXPECT_EQ(standard->GetRefCount(), 1);
    for (const MATRIX4* m : std::initializer_list<const MATRIX4*>{
             &s.ModelMatrix, &mesh.ExtraMatrix, &mesh.BaseMatrix, &mesh.BaseInverse, &mesh.LocalMatrix,
             &mesh.BakedMatrix, &mesh.BakedInverse, &mesh.FileMatrix, &mesh.FileInverse}) {
      ExpectMatrixNear(*m, Identity(), 0, "placement matrix");
    }
    EXPECT_EQ(mesh.BoundsDirty, 1);
    EXPECT_EQ(mesh.FileVersion, 1);
    EXPECT_GT(mesh.LocalBounds.Min.x, mesh.LocalBounds.Max.x) << "local box reset";
    EXPECT_GT(mesh.WorldBounds.Min.x, mesh.WorldBounds.Max.x) << "world box reset";
    EXPECT_EQ(mesh.GetBuffers(), nullptr);
    EXPECT_EQ(mesh.GetPhysics(), nullptr);
    EXPECT_EQ(mesh.l_pPhySettings.Material, "lap");
    EXPECT_EQ(mesh.l_pPhySettings.Max, 50.0f);
    EXPECT_EQ(mesh.l_pPhySettings.Direction, 1.0f);
    EXPECT_EQ(mesh.l_pPhySettings.Mass, 0.0f);
  }
  EXPECT_EQ(standard->GetRefCount(), 0) << "the destructor releases the shader";
}

TEST(Mesh, WithoutAShaderDeviceNoShaderIsSet) {
  cMesh mesh(nullptr, 0);
  EXPECT_EQ(mesh.GetShader(), nullptr);
}

TEST(Mesh, CopyOwnsItsGeometryAndReferences) {
  auto source = MakeMesh({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2});
  cTexture texture;
  cShader shader;
  source->SetTexture(2, &texture);
  source->SetShader(&shader);
  source->SetBaseMatrix(Translation(1, 2, 3));
  source->SetLocalMatrix(Scaling(2, 2, 2));
  source->SetExtraMatrix(Translation(0, 0, 9));
  source->BakedMatrix = Translation(5, 5, 5);
  source->FileVersion = 4;
  source->Name = "source";
  source->ComputeBoundingBox();
  source->UpdateBounds();
  source->l_pPhySettings.Physics = 3;
  {
    cMesh copy(*source);
    EXPECT_EQ(texture.GetRefCount(), 2);
    EXPECT_EQ(shader.GetRefCount(), 2);
    EXPECT_EQ(copy.GetTexture(2), &texture);
    ExpectMatrixNear(copy.BaseInverse, Translation(-1, -2, -3), 0, "base inverse");
    ExpectMatrixNear(copy.LocalMatrix, Scaling(2, 2, 2), 0, "local");
    ExpectMatrixNear(copy.ExtraMatrix, Translation(0, 0, 9), 0, "extra");
    ExpectMatrixNear(copy.BakedMatrix, Identity(), 0, "baked starts as constructed");
    EXPECT_EQ(copy.FileVersion, 1);
    EXPECT_TRUE(copy.Name.empty());
    EXPECT_EQ(copy.l_pPhySettings.Physics, 0);
    EXPECT_EQ(copy.BoundsDirty, 0);
    ExpectVectorNear(copy.WorldBounds.Max, source->WorldBounds.Max, 0, "world box");

    ASSERT_NE(copy.GetBuffers(), nullptr);
    EXPECT_NE(copy.GetVertexBuffer(), source->GetVertexBuffer());
    EXPECT_EQ(copy.VertexCount, 3);
    EXPECT_EQ(copy.IndexCount, 3);
    EXPECT_EQ(Indices(copy), (std::vector<unsigned int>{0, 1, 2}));
    GFXVertexBuffer* v = copy.GetVertexBuffer()->LockElements(BUFFER_LOCK_WRITE);
    v[1].x = 42;
    copy.GetVertexBuffer()->Unlock();
    EXPECT_EQ(Vertices(*source)[1].x, 1.0f) << "the source keeps its vertices";
  }
  EXPECT_EQ(texture.GetRefCount(), 1);
  EXPECT_EQ(shader.GetRefCount(), 1);
  source->RenderState->Clear();
}

TEST(Mesh, CopyOfALockedOrBufferlessSourceReadsNothingThroughTheLock) {
  auto source = MakeMesh({Vertex(1, 2, 3)}, {0, 0, 0});
  source->GetVertexBuffer()->Lock(BUFFER_LOCK_WRITE);
  {
    cMesh copy(*source);
    ASSERT_EQ(copy.VertexCount, 1);
    EXPECT_EQ(Vertices(copy)[0].x, 0.0f) << "zero-filled";
    EXPECT_EQ(Indices(copy), (std::vector<unsigned int>{0, 0, 0}));
  }
  source->GetVertexBuffer()->Unlock();
  EXPECT_EQ(source->GetVertexBuffer()->GetLockCount(), 0);

  cMesh bare(nullptr, 0);
  cMesh copy(bare);
  EXPECT_EQ(copy.GetBuffers(), nullptr);
}

TEST(Mesh, TextureSlotsOutsideTheRangeGiveNothing) {
  cMesh mesh(nullptr, 0);
  cTexture texture;
  mesh.SetTexture(7, &texture);
  EXPECT_EQ(mesh.GetTexture(7), &texture);
  EXPECT_EQ(mesh.GetTexture(8), nullptr);
  EXPECT_EQ(mesh.GetTexture(0xFFFFFFFFu), nullptr);
  mesh.SetTexture(7, nullptr);
}

TEST(Mesh, DestructorClearsTheDrawnMeshRecordAndDeletesSkinWeights) {
  cXKernel* kernel = GetKernel();
  cManObject objects;
  kernel->m_manObject = &objects;
  auto* mesh = new cMesh(nullptr, 0);
  objects.SetCurrentMesh(mesh);
  sBoneWeights* first = mesh->AddSkinWeights("bone", 3);
  EXPECT_EQ(first->count, 3);
  EXPECT_EQ(first->entries.size(), 3u);
  EXPECT_EQ(first->offset.m[0], 0.0f) << "offset starts zeroed";
  sBoneWeights* second = mesh->AddSkinWeights("bone", 5);
  EXPECT_EQ(mesh->GetSkinWeights("bone"), second);
  EXPECT_EQ(mesh->GetSkinWeights("other"), nullptr);
  delete mesh;  // also deletes the second record; the first went when replaced
  EXPECT_EQ(objects.GetCurrentMesh(), nullptr);
  kernel->m_manObject = nullptr;
}

TEST(Mesh, PlacementAccessors) {
  cMesh mesh(nullptr, 0);
  MATRIX4 base = RotationZ(0.5f) * Translation(1, 2, 3);
  mesh.SetBaseMatrix(base);
  ExpectMatrixNear(mesh.BaseMatrix * mesh.BaseInverse, Identity(), 1e-6f, "base inverse");
  MATRIX4 rotation;
  mesh.GetBaseRotation(&rotation);
  ExpectMatrixNear(rotation, RotationZ(0.5f), 1e-6f, "base rotation");
  ExpectVectorNear(mesh.GetBasePosition(), {1, 2, 3}, 1e-6f, "base position");
  EXPECT_EQ(mesh.BoundsDirty, 1);

  mesh.UpdateBounds();
  mesh.SetLocalMatrix(Translation(4, 0, 0));
  EXPECT_EQ(mesh.BoundsDirty, 1);
  mesh.UpdateBounds();
  mesh.SetMatrix(Translation(0, 1, 0));
  EXPECT_EQ(mesh.BoundsDirty, 1);
  mesh.UpdateBounds();
  mesh.ResetPlacement();
  EXPECT_EQ(mesh.BoundsDirty, 0) << "ResetPlacement leaves the bounds alone";
  ExpectMatrixNear(mesh.LocalMatrix, Identity(), 0, "local");
  ExpectMatrixNear(mesh.RenderState->ModelMatrix, Identity(), 0, "model");
  ExpectMatrixNear(mesh.BaseInverse, Identity(), 0, "base inverse");
  mesh.ResetMatrix();
  EXPECT_EQ(mesh.BoundsDirty, 1);
}

TEST(Mesh, ComposeMatrixModes) {
  cMesh mesh(nullptr, 0);
  const MATRIX4 P = Translation(0, 0, 10);
  const MATRIX4 M = RotationZ(0.3f) * Translation(1, 0, 0);
  const MATRIX4 L = Scaling(2, 1, 1) * Translation(0, 3, 0);
  mesh.SetLocalMatrix(L);
  const struct {
    int32_t mode;
    MATRIX4 expected;
  } cases[] = {{0, M * P}, {-1, M * P}, {7, M * P}, {1, L * M * P}, {2, M * P * L}, {3, M * P * L}, {4, M * L * P}};
  for (const auto& c : cases) {
    MATRIX4 out;
    mesh.ComposeMatrix(c.mode, &out, &P, &M);
    ExpectMatrixNear(out, c.expected, 1e-5f, ("mode " + std::to_string(c.mode)).c_str());
  }

  // Without matrices: the camera's world matrix (identity without a camera)
  // and the mesh's own model matrix.
  mesh.SetMatrix(M);
  MATRIX4 out;
  mesh.ComposeMatrix(0, &out, nullptr, nullptr);
  ExpectMatrixNear(out, M, 0, "own model matrix");

  // A local matrix of zero scale has no inverse: modes 3 and 4 collapse.
  mesh.SetLocalMatrix(Scaling(0, 1, 1) * Translation(1, 2, 3));
  for (int32_t mode : {3, 4}) {
    mesh.ComposeMatrix(mode, &out, &P, &M);
    MATRIX4 zero{};
    ExpectMatrixNear(out, zero, 1e-6f, ("singular mode " + std::to_string(mode)).c_str());
  }
}

TEST(Mesh, ComposeMatrixReadsTheCameraWorldMatrix) {
  cXKernel* kernel = GetKernel();
  cManCamera camera(kernel);
  kernel->m_manCamera = &camera;
  const MATRIX4 world = Translation(0, 5, 0);
  camera.Push(2, 1);  // level 0
  camera.SetMatrix(0, world.m);
  cMesh mesh(nullptr, 0);
  mesh.SetMatrix(Translation(1, 0, 0));
  MATRIX4 out;
  mesh.ComposeMatrix(0, &out, nullptr, nullptr);
  ExpectMatrixNear(out, Translation(1, 5, 0), 0, "model x camera world");
  kernel->m_manCamera = nullptr;
}

TEST(Mesh, WorldBoxIsCachedUntilTheModelOrLocalMatrixChanges) {
  cObjectEntry object;
  object.SetMatrix(Translation(10, 0, 0));
  cMesh mesh(&object, 0);
  sBoundingBox local;
  local.Set({-1, -1, -1}, {1, 1, 1});
  mesh.SetLocalBoundingBox(local);
  mesh.SetMatrix(Translation(0, 2, 0));
  sBoundingBox world = mesh.GetBoundingBox(true);
  ExpectVectorNear(world.Min, {9 - 0.0f, 1, -1}, 0, "minimum through model and parent");
  ExpectVectorNear(world.Max, {11, 3, 1}, 0, "maximum");

  object.SetMatrix(Translation(100, 0, 0));
  world = mesh.GetBoundingBox(true);
  EXPECT_EQ(world.Min.x, 9.0f) << "a change of the parent alone is not seen";

  mesh.SetLocalMatrix(Identity());
  world = mesh.GetBoundingBox(true);
  EXPECT_EQ(world.Min.x, 99.0f) << "setting the local matrix recomputes";

  // Without the world flag: the local box through the local matrix.
  mesh.SetLocalMatrix(Scaling(3, 1, 1));
  const sBoundingBox placed = mesh.GetBoundingBox(false);
  ExpectVectorNear(placed.Min, {-3, -1, -1}, 0, "placed minimum");
  ExpectVectorNear(mesh.GetCenter(), {0, 0, 0}, 0, "placed centre");
  ExpectVectorNear(mesh.GetBoxSize(), {6, 2, 2}, 0, "placed size");
  EXPECT_NEAR(mesh.GetDiagonal(), std::sqrt(44.0f), 1e-5f);
}

TEST(Mesh, LocalBoundsOperations) {
  cMesh mesh(nullptr, 0);
  mesh.ResetLocalBounds();
  ExpectVectorNear(mesh.LocalBounds.Min, {0, 0, 0}, 0, "reset to the origin");
  sBoundingBox grow;
  grow.Set({-1, 0, 2}, {0, 5, 3});
  mesh.GrowLocalBounds(grow);
  ExpectVectorNear(mesh.LocalBounds.Min, {-1, 0, 0}, 0, "grown minimum");
  ExpectVectorNear(mesh.LocalBounds.Max, {0, 5, 3}, 0, "grown maximum");
  ExpectVectorNear(mesh.GetLocalCenter(), {-0.5f, 2.5f, 1.5f}, 0, "local centre");

  cMesh other(nullptr, 0);
  sBoundingBox unit;
  unit.Set({0, 0, 0}, {1, 1, 1});
  other.SetLocalBoundingBox(unit);
  other.SetMatrix(Translation(0, 0, 10));
  mesh.MergeBoundsOf(&other);
  ExpectVectorNear(mesh.LocalBounds.Max, {1, 5, 11}, 0, "merged with the other's world box");
}

TEST(Mesh, ComputeBoundingBoxBoundsOnlyReferencedVertices) {
  auto mesh = MakeMesh({Vertex(0, 0, 0), Vertex(100, 100, 100), Vertex(1, -2, 0), Vertex(0, 1, 3)}, {0, 2, 3});
  mesh->UpdateBounds();
  mesh->ComputeBoundingBox();
  EXPECT_EQ(mesh->BoundsDirty, 1);
  ExpectVectorNear(mesh->LocalBounds.Min, {0, -2, 0}, 0, "minimum");
  ExpectVectorNear(mesh->LocalBounds.Max, {1, 1, 3}, 0, "maximum");

  // A locked buffer leaves the box as it was.
  sBoundingBox before;
  before.Copy(mesh->LocalBounds);
  GFXVertexBuffer* v = mesh->GetVertexBuffer()->LockElements(BUFFER_LOCK_WRITE);
  v[0].x = -50;
  mesh->ComputeBoundingBox();
  mesh->GetVertexBuffer()->Unlock();
  ExpectVectorNear(mesh->LocalBounds.Min, before.Min, 0, "unchanged");
  EXPECT_EQ(mesh->GetIndexBuffer()->GetLockCount(), 0) << "the granted lock was given back";

  // No indices: the zero box.
  auto empty = MakeMesh({Vertex(5, 5, 5)}, {});
  empty->ComputeBoundingBox();
  ExpectVectorNear(empty->LocalBounds.Max, {0, 0, 0}, 0, "zero box");
}

TEST(Mesh, PivotTransformTurnsInTheBaseOrientation) {
  cMesh mesh(nullptr, 0);
  mesh.SetBaseMatrix(RotationZ(0.4f) * Translation(7, 7, 7));
  mesh.SetLocalMatrix(Translation(0, 1, 0));
  const MATRIX4 R = RotationZ(1.0f);
  const MATRIX4 P = Translation(3, 0, 0);
  mesh.UpdateBounds();
  mesh.SetPivotTransform(P, R);
  ExpectMatrixNear(mesh.RenderState->ModelMatrix, RotationZ(-0.4f) * R * RotationZ(0.4f) * Translation(0, 1, 0) * P,
                   1e-5f, "B' R B L P");
  EXPECT_EQ(sMeshRenderState::Read(mesh.RenderState->TransformMode), -1);
  EXPECT_EQ(mesh.BoundsDirty, 1);
}

TEST(Mesh, BufferAttachAndRelease) {
  auto mesh = MakeMesh({Vertex(0, 0, 0), Vertex(1, 0, 0)}, {0, 1, 1, 0, 1, 0});
  EXPECT_EQ(mesh->FirstVertex, 0);
  EXPECT_EQ(mesh->VertexCount, 2);
  EXPECT_EQ(mesh->IndexCount, 6);
  EXPECT_EQ(mesh->GetBuffers()->GetVertexBuffer(), mesh->GetVertexBuffer());

  cVertexBuffer* shared = mesh->GetVertexBuffer();
  mesh->ReleaseSharedBuffers({shared});
  EXPECT_EQ(mesh->GetVertexBuffer(), nullptr);
  EXPECT_EQ(mesh->GetIndexBuffer(), nullptr);
  ASSERT_NE(mesh->GetBuffers(), nullptr);
  EXPECT_EQ(mesh->GetBuffers()->GetIndexBuffer(), nullptr) << "the draw buffer forgets the deleted buffers";
  EXPECT_EQ(shared->GetElementCount(), 2) << "the shared buffer lives on";
  delete shared;

  mesh->ReleaseBuffers();
  EXPECT_EQ(mesh->GetBuffers(), nullptr);
}

TEST(Mesh, LogErrorFormatsAnyLength) {
  LogCapture log(LOG_ERROR);
  cMesh::LogError("short %d", 5);
  const std::string longFormat = std::string(300, 'x') + " %d " + std::string(300, 'y');
  cMesh::LogError(longFormat.c_str(), -12345678);
  const std::string text = log.Take();
  EXPECT_NE(text.find("short 5"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(300, 'x') + " -12345678 " + std::string(300, 'y')), std::string::npos);
  EXPECT_NE(text.find("cMesh"), std::string::npos);
}

}  // namespace

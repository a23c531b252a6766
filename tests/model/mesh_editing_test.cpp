#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mesh_fixture.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace {

// Two unit quads in the xy plane, the upper one (z = 1) first.
std::unique_ptr<cMesh> StackedQuads() {
  std::vector<GFXVertexBuffer> vertices;
  for (float z : {1.0f, 0.0f}) {
    for (const auto& c : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
      vertices.push_back(Vertex(static_cast<float>(c.first), static_cast<float>(c.second), z));
    }
  }
  return MakeMesh(vertices, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
}

TEST(MeshEditing, SortTrianglesPutsTheLowerQuadFirst) {
  auto mesh = StackedQuads();
  mesh->SortTriangles(0, 0, 1);
  EXPECT_EQ(Indices(*mesh), (std::vector<unsigned int>{4, 5, 6, 4, 6, 7, 0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(Vertices(*mesh).size(), 8u);

  // The direction is taken into the mesh's space: a local turn of z into -z
  // sorts the other way.
  auto turned = StackedQuads();
  turned->SetLocalMatrix(Scaling(1, 1, -1));
  turned->SortTriangles(0, 0, 1);
  EXPECT_EQ(Indices(*turned), (std::vector<unsigned int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST(MeshEditing, AppendPlacesTheOtherMeshInThisMeshesSpace) {
  auto mesh = MakeMesh({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2});
  auto other = MakeMesh({Vertex(0, 0, 5, 0, 1, 0), Vertex(2, 0, 5, 0, 1, 0), Vertex(0, 2, 5, 0, 1, 0)}, {0, 2, 1});
  other->SetLocalMatrix(Translation(1, 0, 0));
  cVertexBuffer* vb = mesh->GetVertexBuffer();
  ASSERT_TRUE(mesh->Append(other.get()));
  EXPECT_EQ(mesh->GetVertexBuffer(), vb) << "the buffers are kept";
  EXPECT_EQ(mesh->VertexCount, 6);
  EXPECT_EQ(mesh->IndexCount, 6);
  EXPECT_EQ(Indices(*mesh), (std::vector<unsigned int>{0, 1, 2, 3, 5, 4}));
  const auto v = Vertices(*mesh);
  ExpectVectorNear({v[3].x, v[3].y, v[3].z}, {1, 0, 5}, 0, "moved by one along x");
  ExpectVectorNear({v[4].x, v[4].y, v[4].z}, {3, 0, 5}, 0, "moved by one along x");
  ExpectVectorNear({v[4].nx, v[4].ny, v[4].nz}, {0, 1, 0}, 0, "normal kept");
  ExpectVectorNear({v[0].x, v[0].y, v[0].z}, {0, 0, 0}, 0, "own vertices kept");

  // This mesh's own placement is undone: a mesh scaled by 2 takes half.
  auto scaled = MakeMesh({Vertex(0, 0, 0)}, {0, 0, 0});
  scaled->SetLocalMatrix(Scaling(2, 2, 2));
  ASSERT_TRUE(scaled->Append(other.get()));
  const auto s = Vertices(*scaled);
  ExpectVectorNear({s[2].x, s[2].y, s[2].z}, {1.5f, 0, 2.5f}, 1e-6f, "into the scaled space");
  ExpectVectorNear({s[2].nx, s[2].ny, s[2].nz}, {0, 0.5f, 0}, 1e-6f, "normal through the 3x3 parts, not renormalised");
}

TEST(MeshEditing, AppendThatDoesNotFitChangesNothing) {
  LogCapture log(LOG_ERROR);
  std::vector<GFXVertexBuffer> many(65000, Vertex(0, 0, 0));
  auto big = MakeMesh(many, {0, 1, 2});
  auto other = MakeMesh(std::vector<GFXVertexBuffer>(600, Vertex(1, 1, 1)), {0, 1, 2});
  EXPECT_FALSE(big->Append(other.get()));
  EXPECT_EQ(big->VertexCount, 65000);
  EXPECT_EQ(big->GetVertexBuffer()->GetElementCount(), 65000);
  EXPECT_EQ(big->GetIndexBuffer()->GetElementCount(), 3);

  // A locked source refuses too, and the grown buffers shrink back.
  auto mesh = MakeMesh({Vertex(0, 0, 0)}, {0, 0, 0});
  other->GetVertexBuffer()->Lock(BUFFER_LOCK_WRITE);
  EXPECT_FALSE(mesh->Append(other.get()));
  other->GetVertexBuffer()->Unlock();
  EXPECT_EQ(mesh->GetVertexBuffer()->GetElementCount(), 1);
  EXPECT_EQ(mesh->GetIndexBuffer()->GetElementCount(), 3);
  EXPECT_EQ(mesh->GetVertexBuffer()->GetLockCount(), 0);
  EXPECT_EQ(mesh->GetIndexBuffer()->GetLockCount(), 0);
  EXPECT_FALSE(mesh->Append(mesh.get())) << "a mesh cannot read the buffers it writes";
  EXPECT_EQ(mesh->VertexCount, 1);
  const std::string text = log.Take();
  EXPECT_NE(text.find("Append refused: 65600 vertices do not fit"), std::string::npos) << text;
  EXPECT_NE(text.find("Append refused: buffers locked, 600 vertices not added"), std::string::npos) << text;
}

TEST(MeshEditing, CropToBoxKeepsWhatLiesInsideBoundsIncluded) {
  // Triangle 0 lies inside (one corner on the box face); triangle 1 has one
  // corner outside.
  auto mesh = MakeMesh({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(5, 5, 0), Vertex(0.5f, 0.5f, 0)},
                       {0, 1, 2, 4, 3, 1});
  testing::internal::CaptureStdout();
  std::unique_ptr<cDrawBuffer> cropped(mesh->CropToBox(0, 0, 0, 1, 1, 0));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "4/5 1/2\n");
  ASSERT_NE(cropped, nullptr);
  std::unique_ptr<cBaseBuffer> vb(cropped->GetVertexBuffer());
  std::unique_ptr<cBaseBuffer> ib(cropped->GetIndexBuffer());
  EXPECT_EQ(vb->GetElementCount(), 4);
  EXPECT_EQ(ib->GetElementCount(), 3);
  const auto* v = static_cast<const GFXVertexBuffer*>(vb->Lock(BUFFER_LOCK_READ));
  EXPECT_EQ(v[3].x, 0.5f) << "the vertex after the dropped one moves up";
  vb->Unlock();
  const auto* i = static_cast<const unsigned int*>(ib->Lock(BUFFER_LOCK_READ));
  EXPECT_EQ((std::vector<unsigned int>{i[0], i[1], i[2]}), (std::vector<unsigned int>{0, 1, 2}));
  ib->Unlock();
  EXPECT_EQ(mesh->VertexCount, 5) << "the mesh is unchanged";

  // A box holding two corners of a triangle keeps both vertices, not it.
  testing::internal::CaptureStdout();
  std::unique_ptr<cDrawBuffer> two(mesh->CropToBox(-1, -1, -1, 1.5f, 0.1f, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2/5 0/2\n");
  std::unique_ptr<cBaseBuffer> twoVertices(two->GetVertexBuffer());
  std::unique_ptr<cBaseBuffer> twoIndices(two->GetIndexBuffer());
  EXPECT_EQ(twoVertices->GetElementCount(), 2);
  EXPECT_EQ(twoIndices->GetElementCount(), 0);
}

}  // namespace

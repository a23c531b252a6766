#include "minigame/render/line_mesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/shader_manager.h"
#include "kernel/kernel.h"
#include "minigame/render/debug_draw.h"
#include "model/mesh.h"
#include "model/mesh_draw_seams.h"
#include "model/object_manager.h"

using namespace zqv;

// Real object and shader managers on the process kernel, and a draw list
// that records each draw's vertex count instead of drawing.
class LineMeshKernel : public ::testing::Test, public iMeshDrawList {
 protected:
  void SetUp() override {
    kernel = GetKernel();
    savedObjects = kernel->m_manObject;
    savedShaders = kernel->m_manShader;
    kernel->m_manObject = objects.get();
    kernel->m_manShader = shaders.get();
    objects->SetDrawQueryList(this);
  }
  void TearDown() override {
    objects->SetDrawQueryList(nullptr);
    kernel->m_manObject = savedObjects;
    kernel->m_manShader = savedShaders;
  }
  void AddMesh(cMesh* mesh) override { draws.push_back(mesh->GetBuffers()->GetVertexBuffer()->GetActiveCount()); }

  const GFXVertexBuffer& vertex(const LineMesh& lines, size_t i) { return lines.vertices[i]; }

  cXKernel* kernel = nullptr;
  cManObject* savedObjects = nullptr;
  cManShader* savedShaders = nullptr;
  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
  std::unique_ptr<cManShader> shaders = std::make_unique<cManShader>();
  std::vector<int32_t> draws;
};

TEST_F(LineMeshKernel, ConstructionBuildsTheModelAndTheIndexPatternOnce) {
  LineMesh lines(nullptr);
  ASSERT_NE(lines.mesh, nullptr);
  EXPECT_EQ(lines.mesh->GetName(), "line_mesh1");
  EXPECT_EQ(lines.object->GetFirstMesh(), lines.mesh);
  EXPECT_EQ(sMeshRenderState::Read(lines.mesh->RenderState->Visible), 1);
  ASSERT_EQ(lines.indices.size(), 30000u);
  EXPECT_EQ(lines.vertices.size(), 20000u);
  const uint32_t quad7[6] = {28, 29, 30, 28, 30, 31};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines.indices[42 + i], quad7[i]);
}

TEST_F(LineMeshKernel, QuadsAreHalfAUnitEitherSideWithTheLineColour) {
  LineMesh lines(nullptr);
  const std::vector<DebugLine> input = {{0, 0, 2, 0, 0x80'00'00'FFu}, {5, 5, 5, 5, 0xFFFFFFFFu}, {0, 0, 1e-6f, 0, 0}};
  lines.buildQuads(input.data(), input.data() + input.size());
  const float expected[4][2] = {{0, -0.5f}, {0, 0.5f}, {2, 0.5f}, {2, -0.5f}};
  for (size_t c = 0; c < 4; ++c) {
    EXPECT_FLOAT_EQ(vertex(lines, c).x, expected[c][0]) << c;
    EXPECT_FLOAT_EQ(vertex(lines, c).y, expected[c][1]) << c;
    EXPECT_EQ(vertex(lines, c).z, 0.0f);
  }
  EXPECT_EQ(vertex(lines, 0).r, 1.0f);
  EXPECT_EQ(vertex(lines, 0).g, 0.0f);
  EXPECT_NEAR(vertex(lines, 0).a, 0.50196f, 1e-5f);
  // Length 0: four equal vertices.
  for (size_t c = 4; c < 8; ++c) {
    EXPECT_EQ(vertex(lines, c).x, 5.0f);
    EXPECT_EQ(vertex(lines, c).y, 5.0f);
  }
  // Length 1e-6 counts as 1: a quad 1e-6 long and 1e-6 wide.
  EXPECT_FLOAT_EQ(vertex(lines, 9).y - vertex(lines, 8).y, 1e-6f);
  // The draw buffer points at the shared pair, sized to the chunk.
  cDrawBuffer* buffer = lines.mesh->GetBuffers();
  ASSERT_NE(buffer->GetVertexBuffer(), nullptr);
  EXPECT_EQ(buffer->GetVertexBuffer()->GetElementCount(), 12);
  EXPECT_EQ(buffer->GetIndexBuffer()->GetElementCount(), 18);
}

TEST_F(LineMeshKernel, LinesAreDrawnInChunksOfFiveThousand) {
  auto lines = std::make_unique<LineMesh>(nullptr);
  lines->setLines({});
  EXPECT_TRUE(draws.empty());
  std::vector<DebugLine> many(5001, DebugLine{0, 0, 1, 1, 0xFF0000FFu});
  lines->setLines(many);
  EXPECT_EQ(draws, (std::vector<int32_t>{20000, 4}));
  draws.clear();
  many.resize(5000);
  lines->setLines(many);
  EXPECT_EQ(draws, (std::vector<int32_t>{20000}));

  // A second mesh draws from a pair of its own, which outlives the first.
  LineMesh other(nullptr);
  other.setLines({DebugLine{0, 0, 1, 0, 0}});
  EXPECT_EQ(other.mesh->GetBuffers()->GetVertexBuffer(), other.buffers.vertices);
  EXPECT_NE(other.buffers.vertices, lines->buffers.vertices);
  lines.reset();
  other.setLines({DebugLine{0, 0, 1, 0, 0}});
  EXPECT_EQ(draws.back(), 4);
}

TEST_F(LineMeshKernel, DebugFlushHandsLinesOverOnlyWhenEnabled) {
  LineMesh lines(nullptr);
  DebugDraw draw;
  const b2Vec2 triangle[3] = {{0, 0}, {1, 0}, {0, 1}};
  draw.DrawPolygon(triangle, 3, b2Color(1, 1, 1));
  draw.flush(&lines);
  EXPECT_EQ(draws, (std::vector<int32_t>{12}));
  EXPECT_TRUE(draw.lines.empty());

  draw.DrawPolygon(triangle, 3, b2Color(1, 1, 1));
  draw.enabled = 0;
  draw.flush(&lines);
  draw.DrawPolygon(triangle, 3, b2Color(1, 1, 1));
  draw.flush(nullptr);
  EXPECT_EQ(draws.size(), 1u);
  EXPECT_TRUE(draw.lines.empty());
}

// The line batch's queue: two vertices per line with the colour and the
// texture coordinates 0 and 1, 30,000 lines at most until cleared.
#include "draw2d/line_batch.h"

#include <gtest/gtest.h>

#include <memory>

#include "draw2d_test_support.h"
#include "model/mesh_draw_seams.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

TEST(LineBatch, HoldsThirtyThousandLinesUntilCleared) {
  KernelScope scope;
  cLineBatch lines(scope.kernel);
  EXPECT_EQ(lines.GetShader(), nullptr) << "no shader manager: the bound shader is used";
  EXPECT_EQ(lines.GetLineWidth(), 1);
  const float from[3] = {0, 0, 0};
  const float to[3] = {1, 2, 3};
  for (int i = 0; i < 30000; ++i) lines.AddLine(from, to, 0xFF0000FF);
  EXPECT_EQ(lines.GetVertexCount(), 60000);
  lines.AddLine(from, to, 0xFF0000FF);
  EXPECT_EQ(lines.GetVertexCount(), 60000) << "the 30,001st line is ignored";
  lines.Clear();
  lines.AddLine(from, to, 0xFF0000FF);
  EXPECT_EQ(lines.GetVertexCount(), 2);
  lines.SetLineWidth(2.9f);
  EXPECT_EQ(lines.GetLineWidth(), 2);
  lines.SetLineWidth(-1.5f);
  EXPECT_EQ(lines.GetLineWidth(), -1) << "truncated toward zero";
}

}  // namespace

namespace {

TEST(LineBatch, FillsTheMeshNormalsSeam) {
  KernelScope scope;
  SetMeshLineBatchMaker(nullptr);
  RegisterMeshLineBatch();
  ASSERT_NE(GetMeshLineBatchMaker(), nullptr);
  std::unique_ptr<iMeshLineBatch> lines = GetMeshLineBatchMaker()(scope.kernel);
  ASSERT_NE(lines, nullptr);
  const float from[3] = {0, 0, 0};
  const float to[3] = {0, 1, 0};
  lines->AddLine(from, to, 0xFF00FF00);
  lines->DrawQueued();  // no started device: nothing drawn, nothing breaks
  lines->Clear();
  SetMeshLineBatchMaker(nullptr);
}

}  // namespace

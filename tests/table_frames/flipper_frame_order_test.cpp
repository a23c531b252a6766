// A flipper key read in a frame reaches the physics step that same frame
// posts, and the frame after draws the flipper moved: between the key and
// the picture there is no frame beyond the frame order's own one. The first
// step's turn is small: the hinge's soft start drives the flipper out of its
// rest stop slowly, and it reaches its full swing two steps later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "demo_table_run.h"
#include "model/mesh.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_world.h"

using namespace zqv;
using namespace zqv::framestest;

namespace {

constexpr int32_t kPress = 30;  // the ball still waits in the lane

float LargestDifference(const MATRIX4& a, const MATRIX4& b) {
  float largest = 0.0f;
  for (int i = 0; i < 16; ++i) largest = std::max(largest, std::fabs(a.m[i] - b.m[i]));
  return largest;
}

TEST(FlipperFrameOrder, TheStepPostedByTheFrameThatReadTheKeyMovesTheFlipperTheNextFrameDraws) {
  sDemoContent content;
  ASSERT_TRUE(content.package.present) << ZQV_CONTENT_PACKAGE;
  cDemoTableRun run;
  run.input = {{kPress, kPress + 20, 2}};  // the right flipper held from frame kPress
  ASSERT_TRUE(run.Start());
  const auto& flippers = run.table->world->getRegistry()->getRightFlippers();
  ASSERT_FALSE(flippers.empty());
  BPhysis_Object* flipper = flippers.front()->flipper;
  ASSERT_NE(flipper, nullptr);
  cMesh* mesh = flipper->getMesh();
  ASSERT_NE(mesh, nullptr);
  auto drawn = [mesh] {
    MATRIX4 m;
    mesh->GetMatrix(&m);
    return m;
  };

  while (run.frame < kPress) run.Frame();
  const MATRIX4 rest = drawn();
  const float restAngle = flipper->getStoredJointPosition();

  run.Frame();  // reads the key and posts the step that takes it
  EXPECT_EQ(flipper->getStoredJointPosition(), restAngle) << "the frame that read the key shows the step before";
  EXPECT_EQ(LargestDifference(drawn(), rest), 0.0f);

  run.Frame();  // draws what that step did
  EXPECT_GT(flipper->getStoredJointPosition() - restAngle, 1e-3f) << "the step turned the flipper up";
  EXPECT_GT(LargestDifference(drawn(), rest), 1e-3f) << "the next frame draws it turned";
}

}  // namespace

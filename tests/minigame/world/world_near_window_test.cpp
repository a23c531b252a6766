// The frame's near scenery: which near batches and extra-batch placements
// a frame draws around the eye.
#include <array>
#include <memory>
#include <vector>

#include "math/matrix.h"
#include "minigame/world/internal/backdrop.h"
#include "minigame/world/internal/frame_draw.h"
#include "model/object_optimization.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

struct NearWindow : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    reader.Add("m/", "leaf", {{"mesh", -5, 5, 0}});  // 10 wide: h = 5
    Objects()->Load("m/", "leaf", "leaf", 0, 0);
    renderer->values.shownSlot = 0;
    Objects()->SetDrawQueryList(&draws);
    savedPlacements = renderer->backdrop().backgroundPlacements();
  }
  void TearDown() override {
    Objects()->SetDrawQueryList(nullptr);
    renderer->backdrop().backgroundPlacements() = savedPlacements;
    for (auto& list : {&renderer->nearBatches[0], &renderer->extraBatches[0]}) list->clear();
    WorldFixture::TearDown();
  }
  // A batch of the leaf centred at x; the renderer's lists do not own it.
  cObjectOptimization* Batch(float x) {
    cMesh* leaf = Objects()->Lookup("leaf")->GetFirstMesh();
    MATRIX4 at;
    MatrixTranslation(&at, x, 0, 2);
    leaf->SetMatrix(at);
    auto batch = std::make_unique<cObjectOptimization>(-1);  // any batch number
    batch->addMesh(leaf);
    batch->generate();
    batches.push_back(std::move(batch));
    return batches.back().get();
  }
  int32_t DrawsOf(cObjectOptimization* batch) const {
    cMesh* mesh = batch->getGeneratedObject()->GetFirstMesh();
    int32_t n = 0;
    for (const RecordingDrawList::Draw& d : draws.draws) n += d.mesh == mesh ? 1 : 0;
    return n;
  }
  RecordingDrawList draws;
  std::array<VECTOR3, 32> savedPlacements{};
  std::vector<std::unique_ptr<cObjectOptimization>> batches;
};

TEST_F(NearWindow, NearBatchesReachHalfTheirWidthPastTheWindow) {
  // A batch's bounds start at the origin, so the leaf sits on it: centre 0,
  // h = 5, and the eye moves instead (d = -eye x).
  cObjectOptimization* batch = Batch(0);
  ASSERT_NE(batch->getGeneratedObject(), nullptr);
  renderer->nearBatches[0].push_back(batch);
  struct Case {
    float eyeX;
    int32_t drawn;
  };
  const Case cases[] = {{-155.0f, 1}, {-155.5f, 0}, {54.5f, 1}, {55.0f, 0}, {0.0f, 1}};
  for (const Case& c : cases) {
    draws.draws.clear();
    renderer->frameDraw().drawNearScenery(VECTOR3{c.eyeX, 4, -18});
    EXPECT_EQ(DrawsOf(batch), c.drawn) << "d = " << -c.eyeX;
  }

  draws.draws.clear();
  renderer->values.preparingSlot = 0;
  renderer->frameDraw().drawNearScenery(VECTOR3{0, 4, -18});
  EXPECT_TRUE(draws.draws.empty()) << "the shown slot under preparation draws nothing";
}

TEST_F(NearWindow, TheExtraBatchGoesToTheFirstTwoRecordsWithinFourHundred) {
  cObjectOptimization* extra = Batch(0);
  ASSERT_NE(extra->getGeneratedObject(), nullptr);
  renderer->extraBatches[0].push_back(extra);
  const VECTOR3 eye{100, 4, -18};
  struct Case {
    float first;
    float second;
    int32_t drawn;
  };
  const Case cases[] = {
      {500.0f, 300.0f, 2},   // (-300, 500]: both
      {-300.0f, 501.0f, 0},  // just outside on either side
      {-1.0f, 120.0f, 1},    // x = -1 marks an empty record
  };
  for (const Case& c : cases) {
    draws.draws.clear();
    for (VECTOR3& record : renderer->backdrop().backgroundPlacements()) record = {100, 15, 180};
    renderer->backdrop().backgroundPlacements()[0] = {c.first, 15, 180};
    renderer->backdrop().backgroundPlacements()[1] = {c.second, 15, 180};
    renderer->frameDraw().drawNearScenery(eye);
    EXPECT_EQ(DrawsOf(extra), c.drawn) << c.first << " " << c.second << ": the third record is never used";
  }
}

}  // namespace
}  // namespace zqv::worldtest

// The rectangle packer: random sets checked for a sound layout, and the
// single cases (one rectangle, one too long, one of the whole side, turning,
// spilling into further bins, the later of equal orders).
#include "draw2d/rect_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using namespace zqv;

namespace {

struct Set {
  std::vector<sPackRect> rects;
  std::vector<sPackRect*> Pointers() {
    std::vector<sPackRect*> out;
    for (sPackRect& rect : rects) out.push_back(&rect);
    return out;
  }
};

bool Overlap(const sPackRect* a, const sPackRect* b) {
  return a->x < b->x + b->w && b->x < a->x + a->w && a->y < b->y + b->h && b->y < a->y + a->h;
}

TEST(RectPack, RandomSetsArePlacedOnceInsideTheirBinsWithoutOverlap) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    for (bool turning : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " turning " << turning);
      std::mt19937 random(seed);
      const int32_t side = seed % 2 == 0 ? 256 : 8192;
      Set set;
      const int count = 20 + static_cast<int>(random() % 120);
      for (int i = 0; i < count; ++i) {
        sPackRect rect;
        rect.w = 1 + static_cast<int32_t>(random() % 120);
        rect.h = 1 + static_cast<int32_t>(random() % (i % 3 == 0 ? 200 : 40));
        set.rects.push_back(rect);
      }
      const std::vector<sPackRect> before = set.rects;
      std::vector<sPackBin> bins;
      ASSERT_TRUE(PackRectangles(set.Pointers(), side, bins, turning));
      ASSERT_FALSE(bins.empty());

      std::map<const sPackRect*, int> seen;
      for (const sPackBin& bin : bins) {
        int32_t coveredW = 0, coveredH = 0;
        for (size_t i = 0; i < bin.rects.size(); ++i) {
          const sPackRect* rect = bin.rects[i];
          ++seen[rect];
          EXPECT_GE(rect->x, 0);
          EXPECT_GE(rect->y, 0);
          EXPECT_LE(rect->x + rect->w, side);
          EXPECT_LE(rect->y + rect->h, side);
          coveredW = std::max(coveredW, rect->x + rect->w);
          coveredH = std::max(coveredH, rect->y + rect->h);
          for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(rect, bin.rects[j])) << i << " and " << j;
        }
        EXPECT_EQ(bin.w, coveredW) << "a bin is as large as what it covers";
        EXPECT_EQ(bin.h, coveredH);
      }
      EXPECT_EQ(seen.size(), set.rects.size());
      for (const auto& [rect, times] : seen) EXPECT_EQ(times, 1);
      for (size_t i = 0; i < set.rects.size(); ++i) {
        const sPackRect& rect = set.rects[i];
        if (!turning) {
          EXPECT_FALSE(rect.rotated);
        }
        const bool swapped = rect.w == before[i].h && rect.h == before[i].w;
        const bool kept = rect.w == before[i].w && rect.h == before[i].h;
        EXPECT_TRUE(rect.rotated ? swapped : kept) << i;
      }
    }
  }
}

// The flat list of free leaves gives the tree's layout exactly.
TEST(RectPack, LeafListMatchesTheTreeBitForBit) {
  for (uint32_t seed = 10; seed < 40; ++seed) {
    for (bool turning : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " turning " << turning);
      std::mt19937 random(seed);
      const int32_t side = 64 << (seed % 5);
      Set tree;
      const int count = 1 + static_cast<int>(random() % 150);
      for (int i = 0; i < count; ++i) {
        const int32_t limit = seed % 3 == 0 ? side : 48;
        tree.rects.push_back({1 + static_cast<int32_t>(random() % limit), 1 + static_cast<int32_t>(random() % 48)});
      }
      Set leaves = tree;
      std::vector<sPackBin> treeBins, leafBins;
      ASSERT_EQ(PackRectangles(tree.Pointers(), side, treeBins, turning, true),
                PackRectangles(leaves.Pointers(), side, leafBins, turning, false));
      ASSERT_EQ(treeBins.size(), leafBins.size());
      for (size_t b = 0; b < treeBins.size(); ++b) {
        EXPECT_EQ(treeBins[b].w, leafBins[b].w);
        EXPECT_EQ(treeBins[b].h, leafBins[b].h);
        ASSERT_EQ(treeBins[b].rects.size(), leafBins[b].rects.size());
        for (size_t i = 0; i < treeBins[b].rects.size(); ++i) {
          EXPECT_EQ(treeBins[b].rects[i] - tree.rects.data(), leafBins[b].rects[i] - leaves.rects.data());
        }
      }
      for (size_t i = 0; i < tree.rects.size(); ++i) {
        EXPECT_EQ(tree.rects[i].x, leaves.rects[i].x) << i;
        EXPECT_EQ(tree.rects[i].y, leaves.rects[i].y) << i;
        EXPECT_EQ(tree.rects[i].w, leaves.rects[i].w) << i;
        EXPECT_EQ(tree.rects[i].rotated, leaves.rects[i].rotated) << i;
      }
    }
  }
}

TEST(RectPack, SingleRectangles) {
  Set one;
  one.rects.push_back({10, 10});
  std::vector<sPackBin> bins;
  ASSERT_TRUE(PackRectangles(one.Pointers(), 8192, bins, true));
  ASSERT_EQ(bins.size(), 1u);
  EXPECT_EQ(bins[0].w, 10);
  EXPECT_EQ(bins[0].h, 10);
  EXPECT_EQ(one.rects[0].x, 0);
  EXPECT_EQ(one.rects[0].y, 0);

  Set tooLong;
  tooLong.rects.push_back({10, 10});
  tooLong.rects.push_back({8193, 1});
  bins.clear();
  EXPECT_FALSE(PackRectangles(tooLong.Pointers(), 8192, bins, true));
  EXPECT_TRUE(bins.empty());

  Set whole;
  whole.rects.push_back({512, 512});
  whole.rects.push_back({1, 1});
  bins.clear();
  ASSERT_TRUE(PackRectangles(whole.Pointers(), 512, bins, false));
  ASSERT_EQ(bins.size(), 2u) << "the whole side fills a bin of its own";
  EXPECT_EQ(bins[0].rects, std::vector<sPackRect*>{&whole.rects[0]});
  EXPECT_EQ(bins[0].w, 512);
  EXPECT_EQ(bins[1].w, 1);

  Set none;
  bins.clear();
  ASSERT_TRUE(PackRectangles(none.Pointers(), 64, bins, false));
  ASSERT_EQ(bins.size(), 1u) << "an empty set still makes one empty bin";
  EXPECT_EQ(bins[0].w, 0);
  EXPECT_EQ(bins[0].h, 0);
}

TEST(RectPack, TurningAllowedAndRefused) {
  sPackRect wide{30, 10};
  EXPECT_EQ(wide.Fits(30, 10), sPackRect::FIT_EXACT);
  EXPECT_EQ(wide.Fits(10, 30), sPackRect::FIT_EXACT_TURNED);
  EXPECT_EQ(wide.Fits(40, 40), sPackRect::FIT_UPRIGHT);
  EXPECT_EQ(wide.Fits(15, 40), sPackRect::FIT_TURNED);
  EXPECT_EQ(wide.Fits(9, 40), sPackRect::FIT_NONE);

  sPackNode tall;
  tall.right = 10;
  tall.bottom = 30;
  bool turned = false;
  EXPECT_EQ(tall.Insert(wide, false, &turned), nullptr) << "refused without turning";
  sPackNode* node = tall.Insert(wide, true, &turned);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(turned);

  Set set;
  set.rects.push_back({30, 10});
  set.rects.push_back({10, 30});
  std::vector<sPackBin> bins;
  ASSERT_TRUE(PackRectangles(set.Pointers(), 30, bins, false));
  for (const sPackRect& rect : set.rects) EXPECT_FALSE(rect.rotated);

  // In a 10 x 30 space only a turned 30 x 10 fits.
  Set turnedSet;
  turnedSet.rects.push_back({30, 10});
  std::vector<sPackRect*> placed, leftOver;
  int32_t w = 0, h = 0;
  PackOneBin(turnedSet.Pointers(), 30, placed, leftOver, true, &w, &h);
  ASSERT_EQ(placed.size(), 1u);
  // The search settles on the smallest square: with turning it is the same
  // 30, and the rectangle lies upright or turned; repacking it turned keeps
  // its flag consistent with its size.
  const sPackRect& rect = turnedSet.rects[0];
  EXPECT_EQ(rect.rotated, rect.w == 10);
}

TEST(RectPack, RectanglesSpillIntoFurtherBins) {
  Set set;
  for (int i = 0; i < 5; ++i) set.rects.push_back({60, 60});
  set.rects.push_back({30, 30});
  std::vector<sPackBin> bins;
  ASSERT_TRUE(PackRectangles(set.Pointers(), 100, bins, true));
  ASSERT_EQ(bins.size(), 5u) << "two 60 x 60 never share a 100 x 100 bin";
  size_t total = 0;
  for (const sPackBin& bin : bins) {
    int large = 0;
    for (const sPackRect* rect : bin.rects) large += rect->w == 60 ? 1 : 0;
    EXPECT_EQ(large, 1);
    EXPECT_GE(bin.w, 60);
    EXPECT_GE(bin.h, 60);
    total += bin.rects.size();
  }
  EXPECT_EQ(total, 6u);
  EXPECT_EQ(bins[0].rects.size(), 2u) << "the small one fits beside the first large one";
}

TEST(RectPack, EqualAreasTakeTheLaterOrder) {
  // By width (order 4) the wide one goes first and the bin is 40 x 50; by
  // height (order 5) the tall one goes first and it is 50 x 40. Both need a
  // 50 x 50 square, so the later order's layout is the one used.
  Set set;
  set.rects.push_back({40, 10});
  set.rects.push_back({10, 40});
  std::vector<sPackBin> bins;
  ASSERT_TRUE(PackRectangles(set.Pointers(), 8192, bins, false));
  ASSERT_EQ(bins.size(), 1u);
  EXPECT_EQ(bins[0].rects.front(), &set.rects[1]);
  EXPECT_EQ(bins[0].w, 50);
  EXPECT_EQ(bins[0].h, 40);
}

TEST(RectPack, ResetKeepsTheNodes) {
  sPackNode root;
  root.right = 100;
  root.bottom = 100;
  sPackRect rect{10, 10};
  bool turned = false;
  ASSERT_NE(root.Insert(rect, false, &turned), nullptr);
  ASSERT_TRUE(root.filled[0]);
  sPackNode* child = root.child[0].get();
  root.Reset();
  EXPECT_FALSE(root.filled[0]);
  EXPECT_EQ(root.child[0].get(), child) << "allocated once, reused";
  ASSERT_NE(root.Insert(rect, false, &turned), nullptr);
  EXPECT_EQ(root.child[0].get(), child);
}

}  // namespace

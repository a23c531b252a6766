// The play screen's small helpers: score digits, the results' order and
// the texture image reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw2d/draw2d_test_support.h"
#include "fs/mem_file.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "play/pinball_table.h"

using namespace zqv;

namespace {

TEST(DecimalDigit, DigitsOfPositiveAndNegativeValues) {
  struct Case {
    int64_t value;
    int32_t position;
    int8_t digit;
  };
  const Case cases[] =
      {
          {1230, 0, 0},         {1230, 1, 3},        {1230, 2, 2},       {1230, 3, 1},
          {1230, 4, 0},         {-47, 0, -7},        {-47, 1, -4},       {-47, 2, 0},
          {98765432109, 10, 9}, {98765432109, 9, 8}, {INT64_MAX, 10, 3},  // 922337203|6854775807
          {INT64_MIN, 0, -8},   {1230, -1, 0},       {1230, 11, 0},       // outside the table of powers
      };
  for (const Case& c : cases) {
    EXPECT_EQ(c_pinballtable::DecimalDigit(c.value, c.position), c.digit) << c.value << " at " << c.position;
  }
}

TEST(CompareTotals, HighestTotalFirstAndEqualTotalsUnordered) {
  sResultPlayer low{0, 100, {}, {}, {}};
  sResultPlayer high{1, 5000000000LL, {}, {}, {}};
  sResultPlayer same{2, 100, {}, {}, {}};
  sResultPlayer negative{3, -1, {}, {}, {}};
  EXPECT_TRUE(c_pinballtable::CompareTotals(high, low));
  EXPECT_FALSE(c_pinballtable::CompareTotals(low, high));
  EXPECT_FALSE(c_pinballtable::CompareTotals(low, same));
  EXPECT_FALSE(c_pinballtable::CompareTotals(same, low));
  EXPECT_TRUE(c_pinballtable::CompareTotals(low, negative)) << "totals are signed";

  std::vector<sResultPlayer> players = {low, negative, high, same};
  std::stable_sort(players.begin(), players.end(), c_pinballtable::CompareTotals);
  std::vector<int32_t> order;
  for (const sResultPlayer& p : players) order.push_back(p.player);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 0, 2, 3}));
}

TEST(ReloadTextureImage, DoesNothingWithoutATextureOrAName) {
  ReloadTextureImage(nullptr, "cubes2");
  cTexture texture;  // never loaded: no folder, no image
  ReloadTextureImage(&texture, nullptr);
  EXPECT_EQ(texture.GetKind(), 14);
  EXPECT_EQ(texture.GetWidth(), 0);
}

TEST(ReloadTextureImage, TakesTheNamedImageFromTheTexturesOwnFolderInPlace) {
  const char* files[] = {"room/cubes.tga", "room/cubes2.tga", "other/cubes2.tga"};
  cFileMan_MemData::RegisterCopy(files[0], test2d::MakeTGA(2, 2));
  cFileMan_MemData::RegisterCopy(files[1], test2d::MakeTGA(4, 4));
  cFileMan_MemData::RegisterCopy(files[2], test2d::MakeTGA(8, 8));
  {
    cManTexture textures;
    textures.AddSearchFolder("other/");
    cTexture* texture = textures.Get("room/", "cubes", 0, MANAGER_STATIC, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetWidth(), 2);
    ReloadTextureImage(texture, "cubes2");
    EXPECT_EQ(textures.Search("cubes"), texture) << "the same object, still under its name";
    EXPECT_EQ(texture->GetWidth(), 4) << "the image of the texture's own folder";
  }
  for (const char* file : files) cFileMan_MemData::Unregister(file);
}

}  // namespace

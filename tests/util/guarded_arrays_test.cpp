#include "util/guarded_arrays.h"

#include <gtest/gtest.h>

using namespace zqv;

namespace {

TEST(GuardedArrays, BadIndicesReportAndGiveTheFallback) {
  fixarray<int> fixed;
  fixed[0] = 7;
  fixed[255] = 9;
  testing::internal::CaptureStdout();
  EXPECT_EQ(fixed[255], 9);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "255 is inside";
  for (int index : {256, -1}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(fixed[index], 7) << index;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR fixarray[index] \n") << index;
  }

  fixarray<int, 4> four;
  four[0] = 1;
  four[3] = 2;
  testing::internal::CaptureStdout();
  EXPECT_EQ(four[4], 1);
  EXPECT_EQ(four[3], 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR fixarray[index] \n");

  qvector<int> grown;
  grown.push_back(3);
  grown.push_back(4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(grown[1], 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  for (int index : {2, -1}) {
    testing::internal::CaptureStdout();
    grown[index] = 99;  // lands in the fallback, not past the end
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR qvector::operator[] indx\n") << index;
  }
  EXPECT_EQ(grown.size(), 2u);
  EXPECT_EQ(grown[0], 3);
  EXPECT_EQ(grown.fallback(), 99);
  qvector<int> empty;
  testing::internal::CaptureStdout();
  EXPECT_EQ(&empty[0], &empty.fallback());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR qvector::operator[] indx\n");
}

}  // namespace

#include "model/bounding_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "mesh_fixture.h"

using namespace zqv;
using namespace model_test;

namespace {

TEST(BoundingBox, ResetIsEmptyWithANegativeSize) {
  sBoundingBox box;
  box.Set({1, 2, 3}, {4, 5, 6});
  box.Reset();
  EXPECT_TRUE(box.Recompute);
  EXPECT_EQ(box.Min.x, 3.40282347e38f);
  EXPECT_EQ(box.Max.z, 1.17549435e-38f);
  EXPECT_GT(box.Min.y, box.Max.y);
  EXPECT_LT(box.GetSize().x, 0.0f);
  EXPECT_FALSE(box.Recompute) << "reading the size refreshes the cache";
}

TEST(BoundingBox, CacheFollowsSetAndCopy) {
  sBoundingBox box;
  box.Set({-1, 0, 2}, {3, 4, 2});
  EXPECT_TRUE(box.Recompute);
  ExpectVectorNear(box.GetCenter(), {1, 2, 2}, 0, "centre");
  ExpectVectorNear(box.GetSize(), {4, 4, 0}, 0, "size");

  // A valid cache travels with the copy unrecomputed, even when it no
  // longer matches the corners.
  box.Center = {9, 9, 9};
  sBoundingBox copy;
  copy.Copy(box);
  EXPECT_FALSE(copy.Recompute);
  ExpectVectorNear(copy.Center, {9, 9, 9}, 0, "copied centre");

  // A stale one does not.
  box.Set({0, 0, 0}, {2, 2, 2});
  copy.Copy(box);
  EXPECT_TRUE(copy.Recompute);
  ExpectVectorNear(copy.Center, {0, 0, 0}, 0, "zeroed centre");
  ExpectVectorNear(copy.GetCenter(), {1, 1, 1}, 0, "recomputed centre");
}

// The box of the eight corners transformed one by one.
sBoundingBox CornerBox(const sBoundingBox& box, const MATRIX4& m) {
  VECTOR3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (int corner = 0; corner < 8; ++corner) {
    const VECTOR3 p{corner & 1 ? box.Max.x : box.Min.x, corner & 2 ? box.Max.y : box.Min.y,
                    corner & 4 ? box.Max.z : box.Min.z};
    VECTOR3 q;
    TransformPoint(&q, p, m);
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
  }
  sBoundingBox out;
  out.Set(lo, hi);
  return out;
}

TEST(BoundingBox, TransformEnclosesTheTransformedCorners) {
  MATRIX4 turned = RotationZ(0.7f);
  turned.m[12] = 3;
  turned.m[13] = -2;
  turned.m[14] = 0.5f;
  const MATRIX4 mirrored = Scaling(-2, 1, 0.5f) * Translation(1, 1, 1);
  MATRIX4 sheared = Identity();
  sheared.m[4] = 0.5f;  // y feeds x
  const struct {
    const char* name;
    MATRIX4 m;
  } cases[] = {
      {"identity", Identity()}, {"rotation and move", turned}, {"negative scale", mirrored}, {"shear", sheared}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sBoundingBox box;
    box.Set({-1, 2, -3}, {4, 5, 1});
    (void)box.GetCenter();
    const sBoundingBox expected = CornerBox(box, c.m);
    box.Transform(c.m);
    EXPECT_TRUE(box.Recompute);
    ExpectVectorNear(box.Min, expected.Min, 1e-5f, "minimum");
    ExpectVectorNear(box.Max, expected.Max, 1e-5f, "maximum");
  }
}

TEST(BoundingBox, NegativeScaleTakesTheMinimumFromTheOtherCorner) {
  sBoundingBox box;
  box.Set({1, 1, 1}, {2, 3, 4});
  box.Transform(Scaling(-1, 1, 1));
  ExpectVectorNear(box.Min, {-2, 1, 1}, 0, "minimum");
  ExpectVectorNear(box.Max, {-1, 3, 4}, 0, "maximum");
}

TEST(QuadricMatrix, HoldsTenEqualElements) {
  const QuadricMatrix zero(0.0);
  const QuadricMatrix ones(1.5);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(zero[i], 0.0);
    EXPECT_EQ(ones[i], 1.5);
  }
  EXPECT_EQ(sizeof(QuadricMatrix), 10 * sizeof(double));
}

}  // namespace

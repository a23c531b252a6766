// The cached transforms, checked bit for bit against transform_of and
// inverse_transform_of over random and awkward poses.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "phy/body.h"
#include "phy/vector_ops.h"

namespace {

using namespace zqv::phy;

::testing::AssertionResult SameMatrix(const c_matrix34& got, const c_matrix34& want) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (std::bit_cast<uint32_t>(got.m[i][j]) != std::bit_cast<uint32_t>(want.m[i][j])) {
        return ::testing::AssertionFailure() << "entry " << i << ", " << j << ": " << got.m[i][j] << " vs "
                                             << want.m[i][j];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(BodyTransform, RebuildMatchesThePlainTransformsBitForBit) {
  std::vector<QUATERNION> turns = {{0, 0, 0, 1}, {-0.0f, 0, -0.0f, 1}, {0, 0, 0, -1},  {1, 0, 0, 0},
                                   {0, -0.0f, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}, {3, -2, 7, 0.1f}};
  std::vector<VECTOR3> places = {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {1, 2, 3}, {-1e6f, 1e-7f, 250}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 200; ++i) {
    QUATERNION q{unit(rng), unit(rng), unit(rng), unit(rng)};
    turns.push_back(i % 2 ? normalize(q) : q);
    places.push_back({unit(rng) * 50, unit(rng) * 50, unit(rng) * 50});
  }
  c_body body;
  for (size_t i = 0; i < turns.size(); ++i) {
    for (size_t j = 0; j < places.size(); j += 1 + i % 5) {
      body.orientation = turns[i];
      body.position = places[j];
      body.moved();
      rebuild_transform(body);
      SCOPED_TRACE(::testing::Message() << "pose " << i << ", " << j);
      EXPECT_TRUE(SameMatrix(body.transform, transform_of(turns[i], places[j])));
      EXPECT_TRUE(SameMatrix(body.inverse_transform, inverse_transform_of(turns[i], places[j])));
      EXPECT_TRUE(body.transform_token == body.state_token);
    }
  }
}

}  // namespace

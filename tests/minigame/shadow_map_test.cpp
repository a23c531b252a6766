#include "minigame/render/shadow_map.h"

#include <gtest/gtest.h>

using namespace zqv;

TEST(ShadowMap, FixedOrthoMapsTheLightVolumeIntoTheTexture) {
  cShadowMap map(512, 512, nullptr, 0);  // no render-target manager here: no target
  EXPECT_EQ(map.target, nullptr);
  EXPECT_EQ(map.getTexture(), nullptr);
  map.beginPass();  // nothing to draw into: nothing happens
  map.endPass(1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(map.textureMatrix.m[i], i % 5 == 0 ? 1.0f : 0.0f);

  map.setMode(4);
  map.setLight(0, 0, -5, 0, 0, 0);
  map.setOrthoSize(10.0f);
  map.setDepthRange(0.0f, 10.0f);
  float result[16] = {};
  EXPECT_EQ(map.computeMatrix(result), result);
  VECTOR3 p;
  TransformPoint(&p, VECTOR3{0, 0, 0}, map.textureMatrix);
  EXPECT_NEAR(p.x, 0.5f, 1e-6f);
  EXPECT_NEAR(p.y, 0.5f, 1e-6f);
  EXPECT_NEAR(p.z, 0.75f, 1e-6f);
  TransformPoint(&p, VECTOR3{5, 5, 0}, map.textureMatrix);
  EXPECT_NEAR(p.x, 1.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);

  // A mode without a set-up keeps what the caller gave.
  map.setMode(9);
  float given[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  map.computeMatrix(given);
  EXPECT_EQ(given[0], 2.0f);
  EXPECT_EQ(map.textureMatrix.m[0], 1.0f);
  EXPECT_EQ(map.textureMatrix.m[12], 0.5f);

  map.release();
  map.release();
  EXPECT_EQ(map.savedCamera, nullptr);
}

TEST(ShadowMap, EmptyBoxTakesItsFirstPoint) {
  sShadowBox box;
  EXPECT_EQ(box.min[0], 1e33f);
  EXPECT_EQ(box.max[2], -1e33f);
  box.merge({1, 2, 3});
  EXPECT_EQ(box.min[1], 2.0f);
  EXPECT_EQ(box.max[1], 2.0f);
}

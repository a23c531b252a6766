#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "minigame/render/ground_strip.h"
#include "minigame/render/height_map_tool.h"
#include "minigame/render/noise_hash.h"
#include "minigame/render/terrain_shaper.h"

using namespace zqv;

namespace {

// A base profile whose segments differ: segment r holds r*10 + a ramp.
std::vector<float> segmentedSource(int32_t segments, int32_t length) {
  std::vector<float> source;
  for (int32_t r = 0; r < segments; ++r)
    for (int32_t c = 0; c < length; ++c) source.push_back(static_cast<float>(r * 10) + 0.01f * static_cast<float>(c));
  return source;
}

}  // namespace

TEST(NoiseHash, MatchesReferenceValues) {
  // Reference values from a short script of the same arithmetic.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0u, 1376312589u}, {1u, 1396363385u}, {2u, 1416777139u}, {12345u, 1239585237u}, {0xFFFFFFFFu, 420535565u}};
  for (const auto& [in, out] : cases) EXPECT_EQ(noiseHash(in), out) << in;
}

TEST(TerrainShaper, EqualSeedsGiveEqualProfilesAndSeamsBlend) {
  const std::vector<float> source = segmentedSource(4, 300);
  TerrainShaper a;
  a.source = &source;
  a.segmentCount = 3;
  a.seed = 77;
  TerrainShaper b = a;
  std::vector<float> outA, outB;
  a.generate(outA);
  b.generate(outB);
  ASSERT_EQ(outA.size(), 900u);
  EXPECT_EQ(outA, outB);
  EXPECT_EQ(a.seed, 77u);

  // At column 0 of segment 1: the mean of its own first value and the
  // previous segment's extended to column L.
  const int32_t prev = a.sequence[0], own = a.sequence[1];
  const float prevExtended = source[prev * 300 + 299] + 1.0f * a.segmentSlopes[prev].second - a.segmentMeans[prev];
  const float ownFirst = source[own * 300] - a.segmentMeans[own];
  EXPECT_NEAR(outA[300], (prevExtended + ownFirst) / 2.0f, 1e-6f);
}

TEST(TerrainShaper, FewSegmentsRepeatAndEndsAreFlat) {
  const std::vector<float> source = segmentedSource(2, 300);
  TerrainShaper shaper;
  shaper.source = &source;
  shaper.segmentCount = 5;
  std::vector<float> out;
  shaper.generate(out);
  ASSERT_EQ(shaper.sequence.size(), 5u);
  for (int32_t k : shaper.sequence) EXPECT_TRUE(k == 0 || k == 1);
  ASSERT_EQ(out.size(), 1500u);
  for (size_t i = 0; i < 45; ++i) {
    EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(out[out.size() - 1 - i], 0.0f) << i;
  }
}

TEST(TerrainShaper, EasingHoldsBoundaryValuesInsteadOfZero) {
  std::vector<float> out(400, 3.0f);
  for (size_t i = 0; i < out.size(); ++i) out[i] += 0.001f * static_cast<float>(i);
  TerrainShaper shaper;
  shaper.boundaryEasing = true;
  shaper.fadeEnds(out, 40.0f);
  for (size_t i = 1; i < 45; ++i) EXPECT_EQ(out[i], out[0]) << i;
  EXPECT_NE(out[0], 0.0f);
  for (size_t i = 356; i < 400; ++i) EXPECT_EQ(out[i], out[355]) << i;
}

TEST(TerrainShaper, SourceShorterThanOneSegmentLeavesOutputAlone) {
  const std::vector<float> source(299, 1.0f);
  TerrainShaper shaper;
  shaper.source = &source;
  std::vector<float> out{1.0f, 2.0f};
  shaper.generate(out);
  EXPECT_EQ(out, (std::vector<float>{1.0f, 2.0f}));
}

TEST(TerrainShaper, SlopeOperations) {
  TerrainShaper shaper;
  // Rising below 0.01 per unit: setSlope leaves it.
  std::vector<float> flat{0.0f, 0.001f, 0.002f};
  shaper.setSlope(flat, 5.0f);
  EXPECT_EQ(flat, (std::vector<float>{0.0f, 0.001f, 0.002f}));

  std::vector<float> steep{0.0f, 1.0f, 1.5f};  // rise 2 per unit
  std::vector<float> up = steep;
  shaper.setSlope(up, 3.0f);
  EXPECT_FLOAT_EQ(shaper.maxRise(up), 3.0f);

  std::vector<float> limited = steep;
  shaper.limitSlope(limited, 3.0f);  // never raises
  EXPECT_EQ(limited, steep);
  shaper.limitSlope(limited, 1.0f);
  EXPECT_FLOAT_EQ(shaper.maxRise(limited), 1.0f);

  std::vector<float> climb(50, 0.0f);
  climb[1] = 1.0f;  // rise 2 per unit
  shaper.setSlopeWithClimb(climb, 2.0f, 0.5f);
  EXPECT_EQ(climb[40], 0.0f);
  EXPECT_EQ(climb[41], 0.0f);
  EXPECT_EQ(climb[42], 0.5f);
  EXPECT_EQ(climb[49], 4.0f);
}

TEST(TerrainShaper, FreeOperations) {
  std::vector<float> v{1.0f, 2.0f, 6.0f, 2.0f, 1.0f};
  smoothProfile(v, 1);
  EXPECT_FLOAT_EQ(v[1], 3.0f);
  EXPECT_FLOAT_EQ(v[0], v[1]);
  EXPECT_FLOAT_EQ(v[4], v[3]);

  std::vector<float> g(3, 1.0f);
  rampGain(g, 1.0f, 3.0f);
  EXPECT_EQ(g, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  std::vector<float> c(3, 1.0f);
  cosineGain(c, 1.0f, 3.0f);
  EXPECT_NEAR(c[0], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c[1], 3.0f);

  EXPECT_EQ(profileMinMax({}), (std::pair<float, float>{0.0f, 0.0f}));
  EXPECT_EQ(profileMinMax({2.0f, -1.0f, 5.0f}), (std::pair<float, float>{-1.0f, 5.0f}));

  const Envelope env{{0.0f, 0.0f}, {1.0f, 2.0f}};
  EXPECT_FLOAT_EQ(evaluateEnvelope(env, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(evaluateEnvelope(env, -1.0f), -2.0f);
  EXPECT_FLOAT_EQ(evaluateEnvelope(env, 3.0f), 2.0f);
}

TEST(TerrainNoiseGenerator, NoiseIsLatticeValuedContinuousAndBounded) {
  TerrainNoiseGenerator gen;
  gen.noiseSeed = 1234.0;
  EXPECT_EQ(gen.noise(5.0f), TerrainNoiseGenerator::latticeValue(1239));
  EXPECT_EQ(gen.noise(-3.0f), TerrainNoiseGenerator::latticeValue(1231));
  EXPECT_NEAR(TerrainNoiseGenerator::latticeValue(5), -0.7129413308575749, 1e-6);
  for (float x = -20.0f; x < 20.0f; x += 0.01f) {
    const float v = gen.noise(x);
    EXPECT_GE(v, -1.0f);
    EXPECT_LE(v, 1.0f);
  }
  for (float k : {-2.0f, -1.0f, 1.0f, 7.0f}) EXPECT_NEAR(gen.noise(k - 1e-4f), gen.noise(k + 1e-4f), 1e-3f) << k;
}

TEST(TerrainNoiseGenerator, KnotsStayInTheProfileAndFillIt) {
  std::srand(3);
  TerrainNoiseGenerator gen;
  gen.placeKnots();
  ASSERT_EQ(gen.knots.size(), 50u);
  ASSERT_EQ(gen.knotHeights.size(), 50u);
  for (size_t i = 1; i < gen.knots.size(); ++i) EXPECT_GT(gen.knots[i], gen.knots[i - 1]);
  EXPECT_LT(std::abs(gen.noiseSeed), 500001.0);
  std::vector<float> out(1000, 0.0f);
  gen.addProfile(out, 0.1f);
  EXPECT_NE(out[5], 0.0f);
  // The Catmull-Rom curve passes through its knots.
  EXPECT_FLOAT_EQ(gen.catmullRom(3.0f), gen.knotHeights[3]);
}

TEST(GroundStrip, OneInputIsJoinedByCosineCurvesAndShifted) {
  std::vector<float> input(61);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 7);
  GroundStrip strip;
  strip.inputs.push_back(&input);
  strip.offset = 2.0f;
  strip.begin();
  std::vector<float> out;
  strip.generate(out);
  ASSERT_EQ(out.size(), 61u);
  for (size_t k : {0u, 20u, 40u}) EXPECT_FLOAT_EQ(out[k], input[k] + 2.0f) << k;
  EXPECT_FLOAT_EQ(out[60], input[60] + 2.0f);
  const float h = (1.0f - std::cos(0.5f * 3.1415927f)) * 0.5f;
  EXPECT_FLOAT_EQ(out[10], (1.0f - h) * (input[0] + 2.0f) + h * (input[20] + 2.0f));
  strip.destroy();
  EXPECT_TRUE(strip.inputs.empty());
}

TEST(GroundStrip, UnequalInputsAndTheLowerEnvelope) {
  std::vector<float> a(100, 1.0f), b(130, 3.0f);
  a.back() = 5.0f;
  b.back() = -4.0f;
  GroundStrip upper;
  upper.inputs = {&a, &b};
  std::vector<float> out;
  upper.generate(out);
  ASSERT_EQ(out.size(), 100u);
  EXPECT_FLOAT_EQ(out[0], 3.0f);
  EXPECT_FLOAT_EQ(out[99], 5.0f);  // from each input's own last sample
  GroundStrip lower = upper;
  lower.lower = 1;
  lower.generate(out);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[99], -4.0f);

  GroundStrip none;
  out = {1.0f};
  none.generate(out);
  EXPECT_TRUE(out.empty());
}

TEST(HeightMapTool, BrushCases) {
  struct Case {
    const char* what;
    std::vector<float> before;
    void (*apply)(HeightMapTool&);
    std::vector<float> after;
  };
  const std::vector<float> ramp{0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  const Case cases[] = {
      {"one-sample range", ramp, [](HeightMapTool& t) { t.raise(1.0f, 0.0f, 0.2f); }, ramp},
      {"flatten equal samples", std::vector<float>(6, 2.5f), [](HeightMapTool& t) { t.flatten(1.5f, 2.0f); },
       std::vector<float>(6, 2.5f)},
      {"raise at a sample's own x",
       std::vector<float>(6, 0.0f),
       [](HeightMapTool& t) { t.raise(1.0f, 1.0f, 1.0f); },
       {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f}},
      {"left of the track acts on the first samples",
       std::vector<float>(6, 0.0f),
       [](HeightMapTool& t) { t.raise(1.0f, -0.25f, 1.0f); },
       {0.853553f, 0.146447f, 0.0f, 0.0f, 0.0f, 0.0f}},
      {"reverse", ramp, [](HeightMapTool& t) { t.reverse(); }, {5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f}},
      {"scale", ramp, [](HeightMapTool& t) { t.scale(2.0f); }, {0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f}},
      {"resample by two", {0.0f, 2.0f}, [](HeightMapTool& t) { t.resample(2.0f); }, {0.0f, 1.0f, 2.0f, 3.0f}},
  };
  for (const Case& c : cases) {
    std::vector<float> h = c.before;
    HeightMapTool tool(h, 0.5f);
    c.apply(tool);
    ASSERT_EQ(h.size(), c.after.size()) << c.what;
    for (size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i], c.after[i], 1e-5f) << c.what << " sample " << i;
  }
}

TEST(HeightMapTool, ResampleByZeroEqualsTheSmallestFactorAndFlattenUsesTheInclusiveMean) {
  std::vector<float> a(300), b;
  for (size_t i = 0; i < a.size(); ++i) a[i] = std::sin(static_cast<float>(i));
  b = a;
  HeightMapTool(a, 0.5f).resample(0.0f);
  HeightMapTool(b, 0.5f).resample(0.01f);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.size(), 3u);

  // Range 0..2 around sample 1 of (0, 3, 0): mean 1, full weight at the centre.
  std::vector<float> h{0.0f, 3.0f, 0.0f, 9.0f};
  HeightMapTool tool(h, 1.0f);
  EXPECT_EQ(tool.brushRange(h, 1.0f, 0.9f), (std::pair<int32_t, int32_t>{0, 2}));
  tool.flatten(1.0f, 0.9f);
  EXPECT_FLOAT_EQ(h[1], 1.0f);
  EXPECT_FLOAT_EQ(h[3], 9.0f);
}
